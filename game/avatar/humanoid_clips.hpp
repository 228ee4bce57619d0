#pragma once
// The motions of the players' bodies, written as functions of the clip's phase and sampled
// into bone clips (see humanoid.hpp for the bone layout and the sense of the angles), and
// the small helpers the Weeper's motions use too.
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/anim/bone_clip.hpp"
#include "engine/anim/skeletal_animator.hpp"
#include "game/avatar/humanoid.hpp"

namespace hw::game::clip_math {

inline constexpr float kTau = 6.28318530718f;
// cos of the phase's distance from `at` in turns: 1 at `at`, -1 half a cycle away.
float wave(float phase, float at);
float positive(float x);
// A value keyed at phases, eased between the keys (held before the first and after the last).
float keyed(float phase, std::initializer_list<std::pair<float, float>> keys);

}  // namespace hw::game::clip_math

namespace hw::game {

// Where a state's footsteps fall: a looping locomotion cycle puts the left foot down at a
// quarter and the right at three quarters, the times of the walk states' events.
inline constexpr float kLeftFootDown = 0.25f;
inline constexpr float kRightFootDown = 0.75f;

// Clip names (as the motions list them).
engine::anim::BoneClipRef humanoid_idle(const BodyShape& s);
engine::anim::BoneClipRef humanoid_walk(const BodyShape& s);
engine::anim::BoneClipRef humanoid_run(const BodyShape& s);
engine::anim::BoneClipRef humanoid_jump(const BodyShape& s);
engine::anim::BoneClipRef humanoid_turn(const BodyShape& s, float direction);
engine::anim::BoneClipRef humanoid_hide(const BodyShape& s);
engine::anim::BoneClipRef humanoid_die(const BodyShape& s);

// Speeds at which the walk and the run play alone (m/s).
inline constexpr float kWalkClipSpeed = 1.6f;
inline constexpr float kRunClipSpeed = 5.0f;

}  // namespace hw::game
