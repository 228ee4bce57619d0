#pragma once
// Ref<T>: a non-owning handle to a world-owned object or component that reads as empty
// once its target is destroyed. Used for every reference between objects (scene fields,
// singletons, held items) so that nothing can dangle.
#include <memory>

namespace hw::engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* raw, std::weak_ptr<const void> alive) : raw_(raw), alive_(std::move(alive)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : raw_(other.get()), alive_(other.alive_token()) {}

  T* get() const { return raw_ && !alive_.expired() ? raw_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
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
  T* raw_ = nullptr;
  std::weak_ptr<const void> alive_;
};

}  // namespace hw::engine
