#pragma once
// Where a world's objects and components live. Each class has its own pool of equal blocks,
// handed out side by side in chunks, so a frame's walk over the components of a class
// reads neighbouring memory instead of one scattered heap allocation per component. Blocks
// come back to their pool's free list when a component and its handles are gone.
//
// An object or component is still owned by a std::shared_ptr: the pool is the allocator
// of that shared_ptr. A pool counts the blocks it has out; when its world goes while some
// are still held (a Ref kept past its world holds its token's block), the pool stays until
// the last of them comes back. The allocator holds a plain pointer: a shared one costs an
// atomic count at every copy, and allocate_shared copies it several times per object.
//
// A world and its pools belong to one thread, as everything in it does.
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

  // The owner lets go: the pool goes now, or when its last block comes back.
  void release_from_owner() {
    if (out_ == 0) delete this;
    else orphaned_ = true;
  }

 private:
  ~BlockPool() {
    for (auto& [chunk, bytes] : chunks_) {
      HW_POOL_UNPOISON(chunk, bytes);
      ::operator delete(chunk, std::align_val_t(align_));
    }
  }

 public:
  // Every block of one pool has one size and alignment: the first request sets them.
  void* allocate(std::size_t size, std::size_t align) {
    ++out_;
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
    } else {
      // Freed blocks are poisoned under AddressSanitizer, so a use after free is still caught.
      HW_POOL_POISON(p, block_);
      free_.push_back(p);
    }
    if (--out_ == 0 && orphaned_) delete this;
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
  std::size_t out_ = 0;  // blocks handed out and not yet back
  bool orphaned_ = false;
  std::size_t block_ = 0, align_ = alignof(void*), next_count_ = 32;
};

template <class T>
class PoolAllocator {
 public:
  using value_type = T;
  explicit PoolAllocator(BlockPool* pool) : pool_(pool) {}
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
  BlockPool* pool() const { return pool_; }

  template <class U>
  bool operator==(const PoolAllocator<U>& o) const {
    return pool_ == o.pool();
  }

 private:
  BlockPool* pool_;
};

// One pool per class, per world: objects, each component class, and the tokens whose
// expiry empties the Refs to them.
class ObjectPools {
 public:
  ObjectPools() = default;
  ObjectPools(const ObjectPools&) = delete;
  ObjectPools& operator=(const ObjectPools&) = delete;
  ~ObjectPools() {
    for (auto& [type, pool] : pools_) pool->release_from_owner();
    tokens_->release_from_owner();
  }

  template <class T, class... A>
  std::shared_ptr<T> make(A&&... args) {
    BlockPool*& pool = pools_[std::type_index(typeid(T))];
    if (!pool) pool = new BlockPool();
    return std::allocate_shared<T>(PoolAllocator<T>(pool), std::forward<A>(args)...);
  }
  std::shared_ptr<const char> make_token() {
    return std::allocate_shared<const char>(PoolAllocator<char>(tokens_), char(0));
  }

 private:
  std::unordered_map<std::type_index, BlockPool*> pools_;
  BlockPool* tokens_ = new BlockPool();
};

}  // namespace hw::engine
