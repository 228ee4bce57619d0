#include "engine/core/component.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine {

Transform& Component::transform() const { return game_object().transform(); }
World& Component::world() const { return game_object().world(); }

const std::string& Component::type_name() const {
  if (!methods_) detached_fault();
  return methods_->class_name();
}

void Component::detached_fault() const {
  // There is no safe object to hand back, in any build: say which class asked, then stop.
  std::fprintf(stderr, "assertion failed: a %s is not attached to an object (add it with add_component)\n",
               detail::short_type_name(typeid(*this)).c_str());
  std::abort();
}

bool Component::is_active_and_enabled() const {
  return state_ == State::Created && enabled_ && object_ && object_->active_in_hierarchy();
}

// The bit outlasts disabling and enabling, since refresh_stepping changes only kStepping.
void Component::mark_unused(std::uint8_t bit) {
  step_bits_ |= bit;
  object_->world().step_lists_dirty_ = true;
}

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (state_ != State::Created || !object_->active_in_hierarchy()) return;
  if (on) run_enabled();
  else run_disabled();
}

void Component::run_created() {
  if (state_ != State::Constructed) return;
  state_ = State::Created;
  on_created();
}

void Component::run_enabled() {
  if (state_ != State::Created || effective_enabled_) return;
  effective_enabled_ = true;
  refresh_stepping();
  // Stepping stays off until run_first_active sets started_, so no update comes before
  // on_first_active.
  if (!started_) world().queue_start(*this);
  on_enabled();
}

void Component::run_disabled() {
  if (!effective_enabled_) return;
  effective_enabled_ = false;
  refresh_stepping();
  on_disabled();
}

void Component::run_first_active() {
  // Cleared even on an early return: a component disabled while queued is not started now, and its
  // next run_enabled queues it again.
  start_queued_ = false;
  if (started_ || !is_active_and_enabled() || !effective_enabled_) return;
  started_ = true;
  refresh_stepping();
  on_first_active();
}

void Component::run_destroyed() {
  if (state_ == State::Destroyed) return;
  // Read before the state changes, so a component that never ran on_created gets no on_destroyed.
  // Disabling also comes first, so on_disabled still sees the Created state.
  bool was_created = state_ == State::Created;
  run_disabled();
  state_ = State::Destroyed;
  refresh_stepping();
  if (was_created) on_destroyed();
}

bool Component::has_method(std::string_view name) const { return methods_ && methods_->has(name); }
bool Component::has_remote_method(std::string_view name) const {
  const Method* m = methods_ ? methods_->method(name) : nullptr;
  return m && m->remote;
}

std::string Component::check_binding(std::string_view name, std::size_t arity) const {
  if (!methods_) return "a component not attached to an object declares no method " + std::string(name);
  return methods_->check_binding(name, arity);
}

bool Component::call_method(std::string_view name, const CallArgs& args) {
  const MethodFn* fn = methods_ ? methods_->find(name) : nullptr;
  if (!fn) {
    world().log().error(logcat::methods,
                        "Unknown method " + type_name() + "." + std::string(name) + " on " + object_->name());
    return false;
  }
  if (!(*fn)(*this, args)) {
    std::string types;
    for (auto& a : args) types += std::string(types.empty() ? "" : ", ") + call_value_type_name(a);
    world().log().error(logcat::methods, "Method " + type_name() + "." + std::string(name) +
                                             " cannot take the arguments (" + types + ")");
    return false;
  }
  return true;
}

// A rate of 0 means one call, as the queue repeats only above 0.
void Component::invoke(std::string_view method, float delay_s) { invoke_repeating(method, delay_s, 0.0f); }

void Component::invoke_repeating(std::string_view method, float delay_s, float rate_s) {
  auto [key, fn] = methods_ ? methods_->key_and_call(method) : std::pair<const std::string*, const MethodFn*>{};
  if (!fn) {
    world().log().error(logcat::methods, "Delayed call of unknown method " + type_name() + "." + std::string(method));
    return;
  }
  if (!(delay_s >= 0)) delay_s = 0;  // negative or not a number: the next flush (a NaN due time would never order)
  if (rate_s < 0) rate_s = 0;
  world().delayed_calls().schedule(*this, fn, key, world().time().time() + delay_s, rate_s);
}

void Component::cancel_invoke(std::string_view method) { world().delayed_calls().cancel(*this, method); }
void Component::cancel_invoke() { world().delayed_calls().cancel(*this, {}); }
bool Component::is_invoking(std::string_view method) const { return world().delayed_calls().pending(*this, method); }
bool Component::is_invoking() const { return world().delayed_calls().pending(*this, {}); }

RoutineId Component::start_routine(Routine routine) { return world().routines().start(*this, std::move(routine)); }
void Component::stop_routine(RoutineId id) { world().routines().stop(id); }
void Component::stop_all_routines() { world().routines().stop_all(*this); }

}  // namespace hw::engine
