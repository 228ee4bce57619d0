#include "game/avatar/player_move.hpp"

#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/avatar/avatar_names.hpp"

namespace hw::game {

using namespace engine;

void PlayerMove::on_created() {
  if (auto* c = game_object().get_component<CharacterController>()) charController = c->ref<CharacterController>();
  else world().log().error(logcat::game, "PlayerMove on '" + game_object().name() + "': no CharacterController");
}

void PlayerMove::update() {
  CharacterController* c = charController.get();
  if (!c) return;
  Input& in = world().input();
  // Built from the object's own forward and right, so input follows its facing. This is a speed,
  // not a distance: dt is not applied here.
  Vec3 v = transform().forward() * in.axis(verticalInputName) * movementSpeed +
           transform().right() * in.axis(horizontalInputName) * movementSpeed;
  c->simple_move(v);
}

void pickup::on_pointer_down(const PointerEvent&) {
  if (!is_active_and_enabled()) return;
  if (auto* body = game_object().get_component<Rigidbody>()) body->set_use_gravity(false);
  if (GameObject* dest = theDest.get()) transform().set_position(dest->transform().position());
  else world().log().error(logcat::game, "pickup on '" + game_object().name() + "': no theDest");
  if (GameObject* holder = world().find(avatar_names::kDestination)) transform().set_parent(&holder->transform());
  else world().log().error(logcat::game, "pickup: no object named \"Destination\"");
}

}  // namespace hw::game
