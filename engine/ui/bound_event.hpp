#pragma once
// BoundEvent: what a button click or a slider change calls. Scenes bind calls by name, as
// the design does: a target component, the name of one of its declared methods, and
// either a fixed argument list (a quality button passing its int) or the event's own
// value (a slider passing its new value). Code may also add plain listeners.
//
// A binding to a method the target's class does not declare, or with the wrong number of
// arguments, is refused when it is made: logged with the class and method named, and not
// kept. Targets are held as Refs: a binding whose target is gone logs a configuration fault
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

namespace hw::engine {
class World;
}

namespace hw::engine::ui {

struct MethodBinding {
  Ref<Component> target;
  std::string method;
  CallArgs args;            // fixed arguments, used when pass_value is false
  bool pass_value = false;  // true: the event's own values are the arguments
};

namespace detail {
void log_missing_target(Logger* log, const MethodBinding& b, std::string_view owner);
// False (and logged) when `target` cannot take a call of `method` with `arity` arguments.
bool accept_binding(const Component& target, std::string_view method, std::size_t arity);
std::vector<std::string> unresolved(const std::vector<MethodBinding>& bindings, std::size_t event_arity,
                                    std::string_view owner);
}  // namespace detail

template <class... A>
class BoundEvent {
 public:
  // A call with fixed arguments, e.g. add_call(quality, "Low", {CallValue{0}}). False
  // when refused.
  bool add_call(Component& target, std::string method, CallArgs args = {}) {
    if (!detail::accept_binding(target, method, args.size())) return false;
    bindings_.push_back({target.ref(), std::move(method), std::move(args), false});
    return true;
  }
  // A call that receives the event's values, e.g. a slider's new value. False when refused.
  bool add_dynamic_call(Component& target, std::string method) {
    if (!detail::accept_binding(target, method, sizeof...(A))) return false;
    bindings_.push_back({target.ref(), std::move(method), {}, true});
    return true;
  }
  [[nodiscard]] Connection add_listener(std::function<void(A...)> fn) { return listeners_.connect(std::move(fn)); }
  void remove_all_calls() { bindings_.clear(); }
  const std::vector<MethodBinding>& bindings() const { return bindings_; }
  // One line per binding that would not run now (target gone, method or arguments no
  // longer fit), each starting with `owner`.
  std::vector<std::string> unresolved(std::string_view owner) const {
    return detail::unresolved(bindings_, sizeof...(A), owner);
  }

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

// Every button, slider and input field in the world (active or not) whose bindings would
// not all run, one line per binding: what a scene check asserts is empty.
std::vector<std::string> unresolved_bindings(World& world);

}  // namespace hw::engine::ui
