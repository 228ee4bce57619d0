#pragma once
// A navigation agent: moves its object along surface paths every frame, accelerating
// towards its speed, braking to arrive at the stopping distance, turning to face where it
// goes at angular_speed, and kept on the surface (walls stop it) by Detour.
//
// Paths are found at once when a destination is set, so path_pending() reads false
// except while the surface is missing (the request is kept and tried each frame).
// remaining_distance() is the length of the rest of the path; 0 without a path.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/nav_surface.hpp"

namespace hw::engine {

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;            // m/s
  float angular_speed = 120.0f;  // degrees/s
  float acceleration = 8.0f;     // m/s^2
  float stopping_distance = 0;   // m
  float base_offset = 0;         // m from the surface up to the object's origin
  bool auto_braking = true;
  bool update_rotation = true;

  // Sets the goal (snapped to the surface) and finds the path; false when the agent or
  // the goal is off the surface.
  bool set_destination(const Vec3& target);
  Vec3 destination() const { return destination_; }
  void reset_path();
  bool has_path() const { return !corners_.empty(); }
  bool path_pending() const { return pending_; }
  NavPathStatus path_status() const { return status_; }
  float remaining_distance() const;
  const std::vector<Vec3>& path_corners() const { return corners_; }
  Vec3 steering_target() const;

  Vec3 velocity() const { return velocity_; }
  bool is_stopped() const { return stopped_; }
  void set_stopped(bool on) { stopped_ = on; }
  // Moves the agent to a surface point at once, dropping its path.
  bool warp(const Vec3& position);
  bool is_on_nav_mesh() const { return poly_ != 0; }

 protected:
  void on_enabled() override;
  void update() override;

 private:
  bool snap();
  Vec3 foot() const;
  void place(const Vec3& surface_point);

  std::uint64_t poly_ = 0;
  Vec3 destination_{0, 0, 0};
  Vec3 requested_{0, 0, 0};
  std::vector<Vec3> corners_;
  std::size_t next_corner_ = 0;
  NavPathStatus status_ = NavPathStatus::Invalid;
  Vec3 velocity_{0, 0, 0};
  bool stopped_ = false;
  bool pending_ = false;
};

}  // namespace hw::engine
