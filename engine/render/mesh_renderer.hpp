#pragma once
// Draws the MeshFilter's mesh of its object with one material, when the component is
// enabled, its object active and the object's layer in the camera's culling mask.
#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace hw::engine {

class GameObject;

enum class ShadowCasting { Off, On };

class MeshRenderer : public Component {
 public:
  Material material;
  ShadowCasting shadow_casting = ShadowCasting::On;
  bool receive_shadows = true;
};

// Adds a MeshFilter with the primitive and a MeshRenderer with `material` to `object`;
// returns the renderer so a scene can tune it.
MeshRenderer& add_primitive(GameObject& object, PrimitiveType type, const Material& material = {});

}  // namespace hw::engine
