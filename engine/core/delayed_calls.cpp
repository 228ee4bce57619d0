#include "engine/core/delayed_calls.hpp"

#include <algorithm>

#include "engine/core/component.hpp"

namespace hw::engine {

void DelayedCalls::push(Entry e) {
  heap_.push_back(std::move(e));
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void DelayedCalls::schedule(Component& target, const MethodFn* fn, const std::string* name, double due_time,
                            float repeat_s) {
  push(Entry{due_time, next_seq_++, target.ref(), fn, name, repeat_s, false});
}

void DelayedCalls::cancel(const Component& target, std::string_view name) {
  auto match = [&](Entry& e) { return !e.cancelled && e.target.get() == &target && (name.empty() || *e.name == name); };
  for (auto& e : heap_)
    if (match(e)) {
      e.cancelled = true;
      ++cancelled_;
    }
  if (running_target_ == &target && (name.empty() || *running_name_ == name)) running_cancelled_ = true;
}

bool DelayedCalls::pending(const Component& target, std::string_view name) const {
  for (auto& e : heap_)
    if (!e.cancelled && e.target.get() == &target && (name.empty() || *e.name == name)) return true;
  return false;
}

std::size_t DelayedCalls::flush(double now) {
  // Calls scheduled while this flush runs get a sequence number past `limit` and wait for
  // the next flush. They can only be due at `now` or later, so once one reaches the top
  // no older due call is left behind it.
  const std::uint64_t limit = next_seq_;
  std::size_t ran = 0;
  while (!heap_.empty() && heap_.front().due <= now && heap_.front().seq < limit) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = std::move(heap_.back());
    heap_.pop_back();
    if (e.cancelled) {
      --cancelled_;
      continue;
    }
    Component* target = e.target.get();
    if (!target || target->destroyed()) continue;
    running_target_ = target;
    running_name_ = e.name;
    running_cancelled_ = false;
    (*e.fn)(*target, {});
    running_target_ = nullptr;
    ++ran;
    if (e.repeat_s > 0 && !running_cancelled_ && e.target) {
      e.due += e.repeat_s;
      e.seq = next_seq_++;
      push(std::move(e));
    }
  }
  return ran;
}

}  // namespace hw::engine
