#pragma once
// Animator: a parameter store and named states, the part of an animation controller the
// game talks to. Parameters are floats, ints, bools and triggers by name; a float can be
// set with damping, which moves it towards the target by the engine's critically damped
// smoothing (smooth_damp) with a velocity kept per parameter. States are played by name
// and advance by frame time times speed; an animation event on a state's clip calls the
// named method on the components of the animator's object when the playhead crosses it.
// The state's clip curves set what they animate every frame it plays; a state that has
// ended holds its last frame.
//
// The controller (its states and their clips) is an asset given by the scene. Without one,
// any state name plays, with a clip of length 1 s and no events; with one, an unknown
// state name is a logged fault and the current state stays. A controller's transitions
// are checked every frame before the playhead moves, the first that holds wins.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/component.hpp"

namespace hw::engine::anim {

enum class ParameterType { Float, Int, Bool, Trigger };

// Moves the animator to `to` when a parameter says so: a bool parameter equal to `when`,
// or a trigger that is set (and is then consumed). `from` empty means from any other state.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string parameter;
  bool when = true;
};

struct AnimatorController {
  std::string name;
  std::vector<ClipRef> states;  // a state is named as its clip
  std::vector<AnimatorTransition> transitions;
  std::string default_state;  // played when the animator starts; empty: none
  const AnimationClip* find(std::string_view state) const {
    for (auto& c : states)
      if (c && c->name == state) return c.get();
    return nullptr;
  }
};
using ControllerRef = std::shared_ptr<const AnimatorController>;

class Animator : public Component {
 public:
  ControllerRef controller;
  float speed = 1.0f;

  // ---- parameters (a read of an unknown name gives 0 / false) ----
  void set_float(std::string_view name, float value);
  // Moves the parameter towards `value` over about damp_time_s, one step of delta_time_s.
  void set_float(std::string_view name, float value, float damp_time_s, float delta_time_s);
  float get_float(std::string_view name) const;
  void set_integer(std::string_view name, int value);
  int get_integer(std::string_view name) const;
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  bool get_trigger(std::string_view name) const { return get_bool_raw(name, ParameterType::Trigger); }
  // Reads and clears a trigger (what a transition does when it fires).
  bool consume_trigger(std::string_view name);
  bool has_parameter(std::string_view name) const { return params_.count(std::string(name)) > 0; }

  // ---- states ----
  void play(std::string_view state, float normalized_time = 0.0f);
  const std::string& current_state() const { return state_; }
  bool is_in_state(std::string_view s) const { return state_ == s; }
  // Playhead of the current state: 0 at its start, 1 at its end (beyond 1 for loops).
  float normalized_time() const;
  // Seconds into the current state (growing past its length while a loop repeats).
  float state_time_s() const { return time_s_; }
  // The states played, in order, the last 128 or more (tests read it; the renderer reads
  // current_state).
  const std::vector<std::string>& played_states() const { return history_; }

 protected:
  void on_created() override;
  void on_first_active() override;
  void update() override;

 private:
  void follow_transitions();
  struct Param {
    ParameterType type = ParameterType::Float;
    float f = 0;
    int i = 0;
    bool b = false;
    float velocity = 0;  // damped floats only
  };
  Param& param(std::string_view name, ParameterType type);
  bool get_bool_raw(std::string_view name, ParameterType type) const;

  std::unordered_map<std::string, Param> params_;
  std::string state_;
  ClipRef clip_;
  float time_s_ = 0;
  bool just_started_ = false;  // events at the start time fire on the first step
  std::vector<std::string> history_;
  std::vector<std::string> reported_;
};

}  // namespace hw::engine::anim

// Calls each event between from_s (exclusive) and to_s (inclusive) on the components of
// the owner's object that declare its method; an event nobody declares is logged.
namespace hw::engine::anim::detail {
// Adds a played state to a history that keeps the last few hundred.
void remember(std::vector<std::string>& history, const std::string& name);
void fire_events(Component& owner, const AnimationClip& clip, float from_s, float to_s);
// Sets what the clip's curves say at time_s (wrapped for loops, clamped otherwise) on the
// owner's object and its descendants. A curve whose object or component is missing is
// logged once per owner (`reported` remembers which).
void apply_curves(Component& owner, const AnimationClip& clip, float time_s, std::vector<std::string>& reported);
}  // namespace hw::engine::anim::detail
