#pragma once
// A light source on its object: directional lights shine along the object's forward
// axis from infinitely far; point lights from the object's position up to `range`; spot
// lights like point lights but inside a cone of `spot_angle` degrees (full angle) around
// the forward axis — the flashlight.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace hw::engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Vec3 color{1, 1, 1};
  float intensity = 1.0f;
  float range = 10.0f;       // metres; point and spot
  float spot_angle = 30.0f;  // degrees, full cone; spot only
  LightShadows shadows = LightShadows::None;
};

}  // namespace hw::engine
