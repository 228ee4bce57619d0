#pragma once
// A small std::expected stand-in: the project is C++20 and the standard one arrives with
// C++23. Same shape and names as the standard one, so moving over later is a rename.
#include <type_traits>
#include <utility>
#include <variant>

#include "base/check.hpp"

namespace hw {

// Marks a value as an error, so that Expected<T, E> can tell the two apart even when T and E are
// the same type.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E e) : error_(std::move(e)) {}
  E& error() & { return error_; }
  E&& error() && { return std::move(error_); }
  const E& error() const& { return error_; }

 private:
  E error_;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

template <class T, class E>
class Expected {
 public:
  Expected() requires std::is_default_constructible_v<T> : v_(std::in_place_index<0>) {}
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  // G need only convert to E: an Unexpected<const char*> can fill an Expected whose error is
  // std::string.
  template <class G>
  Expected(Unexpected<G> u) : v_(std::in_place_index<1>, E(std::move(u).error())) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    HW_CHECK(has_value(), "Expected::value on an error");
    return std::get<0>(v_);
  }
  const T& value() const& {
    HW_CHECK(has_value(), "Expected::value on an error");
    return std::get<0>(v_);
  }
  T&& value() && {
    HW_CHECK(has_value(), "Expected::value on an error");
    return std::get<0>(std::move(v_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? std::get<0>(v_) : T(std::forward<U>(fallback));
  }

  E& error() & {
    HW_CHECK(!has_value(), "Expected::error on a value");
    return std::get<1>(v_);
  }
  const E& error() const& {
    HW_CHECK(!has_value(), "Expected::error on a value");
    return std::get<1>(v_);
  }

 private:
  // Index 0 is the value and 1 the error; constructors and accessors go by position, so T and E
  // may match.
  std::variant<T, E> v_;
};

template <class E>
class Expected<void, E> {
 public:
  Expected() = default;
  template <class G>
  Expected(Unexpected<G> u) : error_(E(std::move(u).error())), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  void value() const { HW_CHECK(has_value(), "Expected::value on an error"); }
  const E& error() const {
    HW_CHECK(!has_value(), "Expected::error on a value");
    return error_;
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace hw
