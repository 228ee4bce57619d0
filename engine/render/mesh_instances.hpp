#pragma once
// Many copies of one mesh with one material, placed by matrices relative to the object:
// a forest's trees, grass tufts, fence posts. The renderer draws the visible copies in one
// instanced call; each copy is culled on its own against the view and against
// `cull_distance_m` (and the quality level's draw distance, whichever is nearer).
// Copies carry no colliders; a scene that wants trees to stop players adds those apart.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace hw::engine {

class MeshInstances : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;
  Material material;
  std::vector<Mat4> instances;  // object space of this component's object
  float cull_distance_m = 1e9f;
  ShadowCasting shadow_casting = ShadowCasting::On;
  bool receive_shadows = true;
};

}  // namespace hw::engine
