#pragma once
// CameraTargetGroup: several transforms that a camera can treat as one target. Each
// member has a weight (how much it pulls the group's centre) and a radius (how much room
// it needs around it). In every late step the group's own transform moves to the
// weighted centre, so a virtual camera can follow the group object itself.
//
// Members are handles: a destroyed member drops out of the centre and the radius. A
// member with weight 0 stays listed but counts for nothing.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {

class GameObject;
class Transform;

class CameraTargetGroup : public Component {
 public:
  struct Target {
    Ref<GameObject> object;
    float weight = 1.0f;
    float radius = 0.0f;
  };
  std::vector<Target> targets;

  // Adds a member; a transform already listed keeps its entry and gets the new weight
  // and radius, so a component that runs twice does not count its target twice.
  void add_member(Transform& t, float weight, float radius);
  void remove_member(const Transform& t);
  // Index of the member, or -1.
  int find_member(const Transform& t) const;
  // True when no live member has a weight above 0.
  bool is_empty() const;
  // The weight-averaged position of the live members (the group's own position when
  // empty), and the radius of the sphere about it holding every member's own sphere.
  Vec3 weighted_center() const;
  float bounding_radius() const;

 protected:
  void late_update() override;
};

}  // namespace hw::engine
