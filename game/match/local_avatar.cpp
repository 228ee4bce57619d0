#include "game/match/local_avatar.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/tags.hpp"

namespace hw::game {

using engine::GameObject;

bool is_local_object(const GameObject& object) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (auto* v = t->game_object().get_component<engine::NetworkView>()) return v->is_mine();
  return true;
}

GameObject* find_local_avatar(engine::World& world) {
  for (GameObject* o : world.find_all_with_tag(tags::kPlayer))
    if (is_local_object(*o)) return o;
  return nullptr;
}

GameObject* player_root_of(engine::Collider& collider) {
  for (engine::Transform* t = &collider.transform(); t; t = t->parent())
    if (t->game_object().compare_tag(tags::kPlayer)) return &t->game_object();
  return nullptr;
}

engine::Camera* local_main_camera(engine::World& world) {
  if (GameObject* me = find_local_avatar(world))
    for (engine::Camera* c : me->get_components_in_children<engine::Camera>())
      if (c->enabled() && c->game_object().compare_tag(engine::kMainCameraTag)) return c;
  return engine::Camera::main(world);
}

}  // namespace hw::game
