#pragma once
// Where a world's objects and components live. Each class has its own pool of equal blocks,
// handed out side by side in chunks, so a frame's walk over the components of a class
// reads neighbouring memory instead of one scattered heap allocation per component. Blocks
// come back to their pool's free list when a component and its handles are gone.
//
// An object or component is still owned by a std::shared_ptr: the pool is the
// allocator of that shared_ptr, and each block holds a share of its pool, so a block
// released late (after its world) still has somewhere to go.
#include <cstddef>
#include <memory>
#include <new>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HW_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HW_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HW_POOL_POISON(p, n) ((void)(p), (void)(n))
#define HW_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace hw::engine {

class BlockPool {
 public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() {
    for (auto& [chunk, bytes] : chunks_) {
      HW_POOL_UNPOISON(chunk, bytes);
      ::operator delete(chunk, std::align_val_t(align_));
    }
  }

  // Every block of one pool has one size and alignment: the first request sets them.
  void* allocate(std::size_t size, std::size_t align) {
    if (block_ == 0) {
      align_ = align < alignof(void*) ? alignof(void*) : align;
      block_ = (size + align_ - 1) / align_ * align_;
      if (block_ < sizeof(void*)) block_ = sizeof(void*);
    }
    if (size > block_ || align > align_) return ::operator new(size, std::align_val_t(align));
    if (free_.empty()) grow();
    void* p = free_.back();
    free_.pop_back();
    HW_POOL_UNPOISON(p, block_);
    return p;
  }
  void deallocate(void* p, std::size_t size, std::size_t align) {
    if (size > block_ || align > align_) {
      ::operator delete(p, std::align_val_t(align));
      return;
    }
    // Freed blocks are poisoned under AddressSanitizer, so a use after free is still caught.
    HW_POOL_POISON(p, block_);
    free_.push_back(p);
  }

 private:
  void grow() {
    // Chunks double up to 256 blocks: small scenes stay small, big ones get long runs.
    std::size_t count = chunks_.empty() ? 16 : std::min<std::size_t>(256, next_count_);
    next_count_ = count * 2;
    auto* chunk = static_cast<char*>(::operator new(block_* count, std::align_val_t(align_)));
    chunks_.emplace_back(chunk, block_ * count);
    HW_POOL_POISON(chunk, block_ * count);
    // Stacked so the first block handed out is the lowest address.
    for (std::size_t i = count; i-- > 0;) free_.push_back(chunk + i * block_);
  }

  std::vector<std::pair<void*, std::size_t>> chunks_;
  std::vector<void*> free_;
  std::size_t block_ = 0, align_ = alignof(void*), next_count_ = 32;
};

template <class T>
class PoolAllocator {
 public:
  using value_type = T;
  explicit PoolAllocator(std::shared_ptr<BlockPool> pool) : pool_(std::move(pool)) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& o) : pool_(o.pool()) {}

  T* allocate(std::size_t n) {
    if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    return static_cast<T*>(pool_->allocate(sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n != 1) {
      ::operator delete(p, std::align_val_t(alignof(T)));
      return;
    }
    pool_->deallocate(p, sizeof(T), alignof(T));
  }
  const std::shared_ptr<BlockPool>& pool() const { return pool_; }

  template <class U>
  bool operator==(const PoolAllocator<U>& o) const {
    return pool_ == o.pool();
  }

 private:
  std::shared_ptr<BlockPool> pool_;
};

// One pool per class, per world: objects, each component class, and the tokens whose
// expiry empties the Refs to them.
class ObjectPools {
 public:
  template <class T, class... A>
  std::shared_ptr<T> make(A&&... args) {
    auto& pool = pools_[std::type_index(typeid(T))];
    if (!pool) pool = std::make_shared<BlockPool>();
    return std::allocate_shared<T>(PoolAllocator<T>(pool), std::forward<A>(args)...);
  }
  std::shared_ptr<const char> make_token() {
    return std::allocate_shared<const char>(PoolAllocator<char>(tokens_), char(0));
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<BlockPool>> pools_;
  std::shared_ptr<BlockPool> tokens_ = std::make_shared<BlockPool>();
};

}  // namespace hw::engine
