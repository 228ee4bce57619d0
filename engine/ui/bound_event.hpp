#pragma once
// BoundEvent: what a button click or a slider change calls. Scenes bind calls by name, as
// the design does: a target component, the name of one of its declared methods, and
// either a fixed argument list (a quality button passing its int) or the event's own
// value (a slider passing its new value). Code may also add plain listeners.
//
// Targets are held as Refs: a binding whose target is gone logs a configuration fault
// naming the method and is skipped; the other bindings still run. Calls made while the
// event runs see the bindings as they were when it started.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/call_args.hpp"
#include "engine/core/component.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/signal.hpp"

namespace hw::engine::ui {

struct MethodBinding {
  Ref<Component> target;
  std::string method;
  CallArgs args;            // fixed arguments, used when pass_value is false
  bool pass_value = false;  // true: the event's own values are the arguments
};

namespace detail {
void log_missing_target(Logger* log, const MethodBinding& b, std::string_view owner);
}  // namespace detail

template <class... A>
class BoundEvent {
 public:
  // A call with fixed arguments, e.g. add_call(quality, "Low", {CallValue{0}}).
  void add_call(Component& target, std::string method, CallArgs args = {}) {
    bindings_.push_back({target.ref(), std::move(method), std::move(args), false});
  }
  // A call that receives the event's values, e.g. a slider's new value.
  void add_dynamic_call(Component& target, std::string method) {
    bindings_.push_back({target.ref(), std::move(method), {}, true});
  }
  [[nodiscard]] Connection add_listener(std::function<void(A...)> fn) { return listeners_.connect(std::move(fn)); }
  void remove_all_calls() { bindings_.clear(); }
  const std::vector<MethodBinding>& bindings() const { return bindings_; }

  // `owner` names the element in a fault message ("Button 'Low'").
  void invoke(std::string_view owner, A... values) {
    std::vector<MethodBinding> snapshot = bindings_;
    for (const MethodBinding& b : snapshot) {
      Component* c = b.target.get();
      if (!c || c->destroyed()) {
        detail::log_missing_target(log_, b, owner);
        continue;
      }
      if (b.pass_value) c->call_method(b.method, CallArgs{CallValue{values}...});
      else c->call_method(b.method, b.args);
    }
    listeners_.emit(values...);
  }

  // Where faults go when every target is gone (set by the owning element).
  void set_log(Logger* log) { log_ = log; }

 private:
  std::vector<MethodBinding> bindings_;
  Signal<A...> listeners_;
  Logger* log_ = nullptr;
};

}  // namespace hw::engine::ui
