#include "engine/core/delayed_calls.hpp"

#include <algorithm>
#include <bit>

#include "engine/core/component.hpp"

namespace hw::engine {

namespace {
constexpr std::size_t kArity = 4;
constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
}  // namespace

std::uint64_t DelayedCalls::time_bits(double t) {
  // Adding zero turns -0 into +0, so the two zeros are one time and tie by sequence.
  auto bits = std::bit_cast<std::uint64_t>(t + 0.0);
  return bits & kSign ? ~bits : bits | kSign;
}

double DelayedCalls::time_of(Key k) {
  auto bits = static_cast<std::uint64_t>(k >> 64);
  return std::bit_cast<double>(bits & kSign ? bits & ~kSign : ~bits);
}

void DelayedCalls::sift_up(Key* h, std::size_t hole, Key k) {
  while (hole > 0) {
    std::size_t parent = (hole - 1) / kArity;
    if (k >= h[parent]) break;
    h[hole] = h[parent];
    hole = parent;
  }
  h[hole] = k;
}

void DelayedCalls::push(Key k) {
  // Sift the hole up from the new last place; most new calls are due later than their
  // parent and stop at once.
  std::size_t i = heap_size();
  heap_.emplace_back();
  sift_up(keys(), i, k);
}

void DelayedCalls::pop() {
  // Floyd's way: walk the hole from the root down to a leaf along the smallest children,
  // then put the last key in it and sift that up. The last key almost always belongs near
  // the bottom, so this takes about half the comparisons of sifting it down from the top.
  const Key last = heap_.back();
  heap_.pop_back();
  const std::size_t n = heap_size();
  if (n == 0) return;
  Key* h = keys();
  std::size_t i = 0;
  for (;;) {
    std::size_t first = i * kArity + 1;
    if (first >= n) break;
    std::size_t best;
    if (first + kArity <= n) {
      // The next level's lines are fetched while this one is compared: a big heap's lower
      // levels are not in cache, and waiting for them one at a time is most of a pop.
      std::size_t next = first * kArity + 1;
      if (next < n) {
        const char* line = reinterpret_cast<const char*>(h + next);
        for (std::size_t l = 0; l < kArity; ++l) __builtin_prefetch(line + 64 * l);
      }
      // All four children: a small tournament the compiler can do with conditional moves.
      std::size_t a = first + (h[first + 1] < h[first]);
      std::size_t b = first + 2 + (h[first + 3] < h[first + 2]);
      best = h[b] < h[a] ? b : a;
    } else {
      best = first;
      for (std::size_t c = first + 1; c < n; ++c)
        if (h[c] < h[best]) best = c;
    }
    h[i] = h[best];
    i = best;
  }
  sift_up(h, i, last);
}

void DelayedCalls::release(std::uint32_t slot) {
  Call& c = slab_[slot];
  c.target.reset();  // lets a gone component's liveness token go now, not when the slot is reused
  c.state = State::Free;
  free_.push_back(slot);
}

void DelayedCalls::renumber() {
  // A sorted array is a valid heap, and numbering it in order keeps every tie's order.
  Key* h = keys();
  const std::size_t n = heap_size();
  std::sort(h, h + n);
  std::uint32_t seq = 0;
  for (std::size_t i = 0; i < n; ++i) h[i] = make_key(time_of(h[i]), seq++, slot_of(h[i]));
  next_seq_ = seq;
}

void DelayedCalls::schedule(Component& target, const MethodFn* fn, const std::string* name, double due_time,
                            float repeat_s) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slab_.size());
    slab_.emplace_back();
  }
  Call& c = slab_[slot];
  c.target = target.ref();
  c.fn = fn;
  c.name = name;
  c.repeat_s = repeat_s;
  c.state = State::Waiting;
  ++waiting_;
  push(make_key(due_time, next_seq_++, slot));
}

void DelayedCalls::cancel(const Component& target, std::string_view name) {
  for (Call& c : slab_) {
    if ((c.state != State::Waiting && c.state != State::Running) || !matches(c, target, name)) continue;
    // The slot stays taken until its key leaves the heap; a running call just loses its repeat.
    if (c.state == State::Waiting) --waiting_;
    c.state = State::Cancelled;
  }
}

bool DelayedCalls::pending(const Component& target, std::string_view name) const {
  for (const Call& c : slab_)
    if (c.state == State::Waiting && matches(c, target, name)) return true;
  return false;
}

std::size_t DelayedCalls::flush(double now) {
  if (next_seq_ >= renumber_at_) renumber();
  // Calls scheduled while this flush runs get a sequence number from `limit` on and wait
  // for the next flush. They can only be due at `now` or later, so once one reaches the
  // top no older due call is left behind it.
  const std::uint32_t limit = next_seq_;
  const std::uint64_t now_bits = time_bits(now);
  const CallArgs no_args;
  std::size_t ran = 0;
  while (heap_size() > 0) {
    const Key top = keys()[0];
    if (static_cast<std::uint64_t>(top >> 64) > now_bits || seq_of(top) >= limit) break;
    pop();
    const std::uint32_t slot = slot_of(top);
    Call& c = slab_[slot];
    if (c.state == State::Cancelled) {
      release(slot);
      continue;
    }
    --waiting_;
    Component* target = c.target.get();
    if (!target || target->destroyed()) {
      release(slot);
      continue;
    }
    c.state = State::Running;
    ++running_;
    (*c.fn)(*target, no_args);
    --running_;
    ++ran;
    // The call may have scheduled others and grown the slab: look the slot up again.
    Call& after = slab_[slot];
    if (after.state == State::Running && after.repeat_s > 0 && after.target) {
      after.state = State::Waiting;
      ++waiting_;
      push(make_key(time_of(top) + after.repeat_s, next_seq_++, slot));
    } else {
      release(slot);
    }
  }
  // With nothing left, forget the free slots too, so that a cancel or a pending check
  // after a burst of calls does not walk the burst's slots.
  // (Not while an outer flush's call is running: its slot is still in use.)
  if (heap_size() == 0 && running_ == 0) {
    slab_.clear();
    free_.clear();
  }
  return ran;
}

}  // namespace hw::engine
