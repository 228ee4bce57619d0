#include "engine/core/delayed_calls.hpp"

#include <algorithm>

#include "engine/core/component.hpp"

namespace hw::engine {

void DelayedCalls::push(Entry e) {
  heap_.push_back(std::move(e));
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void DelayedCalls::schedule(Component& target, const MethodFn* fn, std::string_view name,
                            double due_time, float repeat_s) {
  push(Entry{due_time, next_seq_++, target.ref(), fn, std::string(name), repeat_s, false});
}

void DelayedCalls::cancel(const Component& target, std::string_view name) {
  auto match = [&](Entry& e) {
    return !e.cancelled && e.target.get() == &target && (name.empty() || e.name == name);
  };
  for (auto& e : heap_)
    if (match(e)) {
      e.cancelled = true;
      ++cancelled_;
    }
  for (auto& e : batch_)
    if (match(e)) e.cancelled = true;
}

bool DelayedCalls::pending(const Component& target, std::string_view name) const {
  for (auto& e : heap_)
    if (!e.cancelled && e.target.get() == &target && (name.empty() || e.name == name)) return true;
  return false;
}

std::size_t DelayedCalls::flush(double now) {
  // Take every due call out first: calls scheduled while these run wait for the next flush.
  batch_.clear();
  while (!heap_.empty() && heap_.front().due <= now) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = std::move(heap_.back());
    heap_.pop_back();
    if (e.cancelled) {
      --cancelled_;
      continue;
    }
    batch_.push_back(std::move(e));
  }
  std::size_t ran = 0;
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    if (batch_[i].cancelled) continue;
    Component* target = batch_[i].target.get();
    if (!target || target->destroyed()) continue;
    (*batch_[i].fn)(*target, {});
    ++ran;
    Entry& e = batch_[i];
    if (e.repeat_s > 0 && !e.cancelled && e.target) {
      Entry next = std::move(e);
      next.due += next.repeat_s;
      next.seq = next_seq_++;
      push(std::move(next));
    }
  }
  batch_.clear();
  return ran;
}

}  // namespace hw::engine
