#pragma once
// Delayed calls of component methods by name. A call fires on the first frame whose
// engine time reaches its due time, after the frame steps; calls due at the same time run
// in the order they were scheduled. A call still fires while its component is disabled,
// and is dropped once the component is gone. Calls scheduled while the queue is being
// flushed run from the next flush on.
//
// The queue is a 4-ary min-heap of small keys (due time, sequence number, slot) over a
// slab of the calls themselves: a sift moves 16 bytes per level instead of the whole call
// with its handle, a level's four children share one or two cache lines, and a slot is
// reused once its call is done, so a steady stream of calls allocates nothing.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {

class Component;

class DelayedCalls {
 public:
  // Sequence numbers are 32 bits; once this many have been handed out, the next flush
  // renumbers the waiting calls from 0 (keeping their order). Between two flushes every
  // number handed out is a key in the heap, so running past 2^32 would take 2^31 waiting
  // calls. Tests pass a small value to reach the renumbering.
  static constexpr std::uint32_t kRenumberAt = std::uint32_t{1} << 31;

  explicit DelayedCalls(std::uint32_t renumber_at = kRenumberAt) : renumber_at_(renumber_at) {}

  // `name` must outlive the call (the method table's key does).
  void schedule(Component& target, const MethodFn* fn, const std::string* name, double due_time, float repeat_s);
  void cancel(const Component& target, std::string_view name);         // empty name: all of its calls
  bool pending(const Component& target, std::string_view name) const;  // empty: any
  // Runs every call due at `now`. Returns how many ran.
  std::size_t flush(double now);
  std::size_t size() const { return waiting_; }

 private:
  enum class State : std::uint8_t { Free, Waiting, Running, Cancelled };
  struct Call {
    Ref<Component> target;
    const MethodFn* fn = nullptr;
    const std::string* name = nullptr;  // the method table's own key: stable, never copied
    float repeat_s = 0;
    State state = State::Free;
  };
  // A key orders as one unsigned 128-bit number: the due time's bits made monotonic on
  // top, then the sequence number, then the slot. Comparing it takes no branch, so the
  // heap's sifts do not stall on ties (many calls share a due time).
  __extension__ using Key = unsigned __int128;
  static std::uint64_t time_bits(double t);
  static double time_of(Key k);
  static Key make_key(double due, std::uint32_t seq, std::uint32_t slot) {
    return (Key{time_bits(due)} << 64) | (Key{seq} << 32) | slot;
  }
  static std::uint32_t seq_of(Key k) { return static_cast<std::uint32_t>(k >> 32); }
  static std::uint32_t slot_of(Key k) { return static_cast<std::uint32_t>(k); }

  bool matches(const Call& c, const Component& target, std::string_view name) const {
    return c.target.get() == &target && (name.empty() || *c.name == name);
  }
  // The heap's keys sit after kPad unused ones in storage aligned to a cache line, so that
  // each node's four children (16 bytes each) fill exactly one line.
  static constexpr std::size_t kPad = 3;
  template <class T>
  struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <class U>
    LineAllocator(const LineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64})); }
    void deallocate(T* p, std::size_t) { ::operator delete (p, std::align_val_t{64}); }
    bool operator==(const LineAllocator&) const { return true; }
  };
  std::size_t heap_size() const { return heap_.size() - kPad; }
  Key* keys() { return heap_.data() + kPad; }
  // Moves the hole at `hole` up past the keys later than k, and puts k in it.
  static void sift_up(Key* h, std::size_t hole, Key k);
  void push(Key k);
  void pop();  // removes heap_[0]
  void release(std::uint32_t slot);
  void renumber();

  std::vector<Key, LineAllocator<Key>> heap_ = std::vector<Key, LineAllocator<Key>>(kPad);
  std::vector<Call> slab_;
  std::vector<std::uint32_t> free_;
  std::size_t waiting_ = 0;  // slots in state Waiting
  std::uint32_t next_seq_ = 0;
  int running_ = 0;  // calls running now (more than one when a call flushes the queue itself)
  std::uint32_t renumber_at_;
};

}  // namespace hw::engine
