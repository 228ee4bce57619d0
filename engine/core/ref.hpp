#pragma once
// Ref<T>: a non-owning handle to a world-owned object or component that reads as empty
// once its target is destroyed. Used for every reference between objects (scene fields,
// singletons, held items) so that nothing can dangle.
//
// Dereferencing an empty Ref (-> or *) is a programmer error: debug and sanitizer builds
// stop with a message naming the type ("empty Ref<Launcher> dereferenced"); release builds
// say so once per handle and hand back the null pointer, as get() does. Test with get() or
// `if (ref)` where empty is a state the code expects.
#include <memory>
#include <typeinfo>

namespace hw::engine {

namespace detail {
// Reports a dereference of an empty handle of type `type` (aborts where asserts are on).
void empty_ref_dereferenced(const std::type_info& type, bool was_destroyed, bool& reported);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* raw, std::weak_ptr<const void> alive) : raw_(raw), alive_(std::move(alive)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : raw_(other.get()), alive_(other.alive_token()) {}

  T* get() const { return raw_ && !alive_.expired() ? raw_ : nullptr; }
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    raw_ = nullptr;
    alive_.reset();
  }
  // True when this once named something that is gone (as opposed to never set).
  bool was_destroyed() const { return raw_ && alive_.expired(); }

  const std::weak_ptr<const void>& alive_token() const { return alive_; }

  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* checked() const {
    T* p = get();
    if (!p) detail::empty_ref_dereferenced(typeid(T), was_destroyed(), reported_);
    return p;
  }

  T* raw_ = nullptr;
  std::weak_ptr<const void> alive_;
  mutable bool reported_ = false;  // release builds say it once per handle
};

}  // namespace hw::engine
