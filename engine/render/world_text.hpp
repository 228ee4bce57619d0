#pragma once
// A text label in the world: players' name tags above their heads. It stands at its
// object's position and, when facing the camera, turns to face whoever draws it (each
// camera sees it upright and readable). Drawn only when the object's layer is in the
// camera's culling mask, like any other renderer.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace hw::engine {

enum class TextAnchor { Center, Bottom };

class WorldText : public Component {
 public:
  std::string text;
  Vec4 color{1, 1, 1, 1};
  float character_size = 0.25f;  // line height, metres
  bool face_camera = true;
  TextAnchor anchor = TextAnchor::Bottom;
};

}  // namespace hw::engine
