#include "game/death/dead_body.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/core/tags.hpp"
#include "game/death/death_names.hpp"

namespace hw::game {

using namespace engine;

namespace {

void part(World& w, GameObject& parent, const char* name, PrimitiveType type, Vec3 pos, Vec3 euler, Vec3 scale,
          Vec4 color) {
  GameObject& o = w.create_object(name, &parent);
  o.set_layer(layers::kDeadPlayers);
  o.transform().set_local_position(pos);
  o.transform().set_local_euler_angles(euler);
  o.transform().set_local_scale(scale);
  Material m;
  m.color = color;
  add_primitive(o, type, m);
}

GameObject& build_body(World& w) {
  GameObject& root = w.create_object(std::string(death_names::kBodyTemplate));
  root.set_layer(layers::kDeadPlayers);
  root.add_component<NetworkView>();
  // Face down along +z, as the avatar's parts stand, turned to lie on the ground.
  const Vec4 skin{0.45f, 0.48f, 0.56f, 1}, dark{0.2f, 0.21f, 0.25f, 1}, blood{0.35f, 0.03f, 0.03f, 1};
  part(w, root, "Stain", PrimitiveType::Cylinder, {0, 0.01f, 0.4f}, {0, 0, 0}, {1.3f, 0.01f, 1.6f}, blood);
  part(w, root, "Torso", PrimitiveType::Capsule, {0, 0.18f, 0.55f}, {90, 0, 0}, {0.5f, 0.45f, 0.3f}, skin);
  part(w, root, "Head", PrimitiveType::Sphere, {0, 0.17f, 1.15f}, {0, 0, 0}, {0.3f, 0.3f, 0.3f}, skin);
  part(w, root, "ArmL", PrimitiveType::Capsule, {-0.4f, 0.1f, 0.75f}, {90, -20, 0}, {0.12f, 0.3f, 0.12f}, skin);
  part(w, root, "ArmR", PrimitiveType::Capsule, {0.4f, 0.1f, 0.6f}, {90, 35, 0}, {0.12f, 0.3f, 0.12f}, skin);
  part(w, root, "LegL", PrimitiveType::Capsule, {-0.14f, 0.1f, -0.1f}, {90, 8, 0}, {0.16f, 0.45f, 0.16f}, dark);
  part(w, root, "LegR", PrimitiveType::Capsule, {0.14f, 0.1f, -0.15f}, {90, -6, 0}, {0.16f, 0.45f, 0.16f}, dark);
  return root;
}

}  // namespace

void register_death_templates(World& world) {
  world.templates().add(std::string(death_names::kBodyTemplate), build_body);
}

}  // namespace hw::game
