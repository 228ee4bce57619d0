/*
 * Points a MeshFilter at the world's shared primitive mesh, alone or while setting up an object to
 * be drawn.
 */
#include "engine/render/mesh_filter.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace hw::engine {

void MeshFilter::set_primitive(PrimitiveType type) { mesh = primitive_mesh(world(), type); }

MeshRenderer& add_primitive(GameObject& object, PrimitiveType type, const Material& material) {
  // Existing components are reused, so a second call swaps mesh and material and keeps the
  // renderer's shadow settings.
  auto* filter = object.get_component<MeshFilter>();
  if (!filter) filter = &object.add_component<MeshFilter>();
  filter->mesh = primitive_mesh(object.world(), type);
  auto* renderer = object.get_component<MeshRenderer>();
  if (!renderer) renderer = &object.add_component<MeshRenderer>();
  renderer->material = material;
  return *renderer;
}

}  // namespace hw::engine
