#pragma once
// Delayed calls of component methods by name. A call fires on the first frame whose
// engine time reaches its due time, after the frame steps; it still fires while its
// component is disabled, and is dropped once the component is gone. Calls scheduled
// while the queue is being flushed run from the next flush on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {

class Component;

class DelayedCalls {
 public:
  // `name` must outlive the call (the method table's key does).
  void schedule(Component& target, const MethodFn* fn, const std::string* name, double due_time, float repeat_s);
  void cancel(const Component& target, std::string_view name);         // empty name: all of its calls
  bool pending(const Component& target, std::string_view name) const;  // empty: any
  // Runs every call due at `now`. Returns how many ran.
  std::size_t flush(double now);
  std::size_t size() const { return heap_.size() - cancelled_; }

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    Ref<Component> target;
    const MethodFn* fn;
    const std::string* name;  // the method table's own key: stable, never copied
    float repeat_s;
    bool cancelled;
  };
  static bool later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
  void push(Entry e);
  std::vector<Entry> heap_;
  // The call running now, so that a cancel from inside it stops its repeat.
  const Component* running_target_ = nullptr;
  const std::string* running_name_ = nullptr;
  bool running_cancelled_ = false;
  std::uint64_t next_seq_ = 0;
  std::size_t cancelled_ = 0;
};

}  // namespace hw::engine
