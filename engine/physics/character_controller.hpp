#pragma once
// Character movement: an upright capsule moved by sweeps, not by forces. move() slides
// along walls, climbs steps up to step_offset, walks slopes up to slope_limit and snaps
// down onto the ground below; simple_move() adds gravity and takes a speed per second.
// It is also a collider (capsule), so trigger zones see it.
//
// One move: lift by step_offset, sweep the horizontal part (sliding along what blocks,
// at most four bounces), then sweep down by the lift plus any fall. Slopes are climbed by
// the lift and the drop; a move that would end higher on ground steeper than slope_limit
// is refused.
#include <cstdint>

#include "engine/physics/collider.hpp"

namespace hw::engine {

enum CollisionFlags : std::uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4,
};

class CharacterController : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;        // including both caps
  float slope_limit = 45.0f;  // degrees
  float step_offset = 0.3f;
  float skin_width = 0.08f;
  float min_move_distance = 0.001f;

  // Moves by `motion` (world metres) at once; returns where it touched.
  std::uint32_t move(const Vec3& motion);
  // Moves at `speed` (m/s, its y ignored) for the frame time, with gravity; returns
  // whether it stands on ground afterwards.
  bool simple_move(const Vec3& speed);

  bool is_grounded() const { return grounded_; }
  Vec3 velocity() const { return velocity_; }
  std::uint32_t collision_flags() const { return flags_; }
  ColliderShape shape() const override { return ColliderShape::Character; }

 private:
  bool grounded_ = false;
  float fall_speed_ = 0;  // m/s downwards, for simple_move
  Vec3 velocity_{0, 0, 0};
  std::uint32_t flags_ = kCollidedNone;
};

}  // namespace hw::engine
