#pragma once
// The component base and its lifecycle.
//
// Hook order, for one component:
//   on_created      once, when its object is built if the object is active, else when
//                   the object first becomes active in the hierarchy;
//   on_enabled      after on_created, and each time it becomes enabled and active again;
//   on_first_active once, before its first physics step or frame step, when enabled;
//   fixed_update    every physics step (0.02 s), while enabled and active;
//   update          every frame, while enabled and active;
//   late_update     every frame after all updates, delayed calls and routines;
//   on_gui          each immediate-mode interface pass;
//   on_disabled     each time it stops being enabled-and-active, and before destroy;
//   on_destroyed    once, at the end of the frame it was destroyed in (only if it was
//                   ever created).
// Hooks of inactive objects and disabled components do not run. Trigger, collision and
// pointer notices come from the physics and interface services.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/call_args.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace hw::engine {

class World;
class GameObject;
class Transform;
class MethodTable;
class Collider;
struct Collision;
struct PointerEvent;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // A component made but never added to an object has none: asking for it (or for its
  // transform or world) stops with a message naming the class.
  GameObject& game_object() const {
    if (!object_) detached_fault();
    return *object_;
  }
  Transform& transform() const;
  World& world() const;
  // The class name used in logs, e.g. "Launcher".
  const std::string& type_name() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Enabled, created, its object active in the hierarchy, and not destroyed.
  bool is_active_and_enabled() const;
  bool created() const { return state_ >= State::Created; }
  bool started() const { return started_; }
  bool destroyed() const { return state_ == State::Destroyed; }

  template <class T = Component>
  Ref<T> ref() {
    return Ref<T>(static_cast<T*>(this), alive_);
  }

  // Named methods (see methods.hpp). Returns false (and logs) for an unknown name or
  // arguments that do not fit.
  bool call_method(std::string_view name, const CallArgs& args = {});
  bool has_method(std::string_view name) const;
  // True when the class marks the method callable by remote call (methods.hpp).
  bool has_remote_method(std::string_view name) const;
  // Why a binding to one of this class's methods with `arity` arguments cannot work
  // ("Launcher declares no method Button3"); empty when it can.
  std::string check_binding(std::string_view name, std::size_t arity) const;

  // Delayed calls by method name, in engine time.
  void invoke(std::string_view method, float delay_s);
  void invoke_repeating(std::string_view method, float delay_s, float rate_s);
  void cancel_invoke(std::string_view method);
  void cancel_invoke();
  bool is_invoking(std::string_view method) const;
  bool is_invoking() const;

  // Routines run until they finish, are stopped, or their object is deactivated or
  // destroyed. The body runs at once up to its first wait.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

 protected:
  virtual void on_created() {}
  virtual void on_enabled() {}
  virtual void on_first_active() {}
  // The base versions mark themselves unused, so the world stops calling a step a class
  // never overrides (an override must not call these).
  virtual void update() { mark_unused(kSkipUpdate); }
  virtual void fixed_update() { mark_unused(kSkipFixed); }
  virtual void late_update() { mark_unused(kSkipLate); }
  virtual void on_disabled() {}
  virtual void on_destroyed() {}
  virtual void on_gui() {}
  virtual void on_scene_loaded(int build_index) {}

 public:
  // Notices from the physics and interface services.
  virtual void on_trigger_enter(Collider& other) {}
  virtual void on_trigger_stay(Collider& other) {}
  virtual void on_trigger_exit(Collider& other) {}
  virtual void on_collision_enter(const Collision& c) {}
  virtual void on_collision_stay(const Collision& c) {}
  virtual void on_collision_exit(const Collision& c) {}
  virtual void on_pointer_down(const PointerEvent& e) {}
  virtual void on_pointer_up(const PointerEvent& e) {}
  virtual void on_pointer_click(const PointerEvent& e) {}
  virtual void on_pointer_enter(const PointerEvent& e) {}
  virtual void on_pointer_exit(const PointerEvent& e) {}
  virtual void on_begin_drag(const PointerEvent& e) {}
  virtual void on_drag(const PointerEvent& e) {}
  virtual void on_end_drag(const PointerEvent& e) {}

 private:
  friend class GameObject;
  friend class World;
  enum class State : std::uint8_t { Constructed, Created, Destroyed };
  // First data member: the step loops read it right next to the vtable pointer.
  std::uint8_t step_bits_ = 0;
  void mark_unused(std::uint8_t bit);
  [[noreturn]] void detached_fault() const;

  // Lifecycle driving, called by GameObject and World only.
  void run_created();
  void run_enabled();
  void run_disabled();
  void run_first_active();
  void run_destroyed();
  bool runs_steps() const { return (step_bits_ & kStepping) != 0; }
  // True when the world should call the step with the given skip bit this frame.
  bool steps(std::uint8_t skip_bit) const { return (step_bits_ & (kStepping | skip_bit)) == kStepping; }
  void refresh_stepping() {
    bool on = started_ && effective_enabled_ && state_ == State::Created;
    step_bits_ = static_cast<std::uint8_t>(on ? (step_bits_ | kStepping) : (step_bits_ & ~kStepping));
  }
  static constexpr std::uint8_t kStepping = 1, kSkipUpdate = 2, kSkipFixed = 4, kSkipLate = 8;

  GameObject* object_ = nullptr;
  const MethodTable* methods_ = nullptr;
  std::shared_ptr<const char> alive_;  // set when attached; Refs expire with it
  std::uint64_t id_ = 0;
  State state_ = State::Constructed;
  bool enabled_ = true;
  bool effective_enabled_ = false;  // on_enabled ran and on_disabled has not
  bool started_ = false;
  bool start_queued_ = false;
  bool destroy_pending_ = false;
};

}  // namespace hw::engine
