#include "game/equipment/light_follow.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/light.hpp"
#include "game/equipment/equipment_names.hpp"

namespace hw::game {

using engine::GameObject;

namespace equipment {

void ease_toward(engine::Transform& light, const engine::Transform& target, float t) {
  t = engine::clamp01(t);
  engine::Vec3 pos = engine::vec_slerp(light.position(), target.position(), t);
  engine::Quat rot = engine::quat_slerp(light.rotation(), target.rotation(), t);
  light.set_position_and_rotation(pos, rot);
}

}  // namespace equipment

void lighttransform::on_first_active() {
  GameObject* spot = world().find(equipment_names::kSpotPlayer2);
  if (!spot) {
    world().log().error(logcat::game, "lighttransform on " + game_object().name() + ": no \"" +
                                          std::string(equipment_names::kSpotPlayer2) + "\" in the scene");
    return;
  }
  if (auto* l = spot->get_component<engine::Light>()) lightC = l->ref<engine::Light>();
  lightT = engine::Ref<engine::Transform>(&spot->transform(), spot->ref().alive_token());
}

void lighttransform::update() {
  engine::Transform* l = lightT.get();
  engine::Transform* c = camT.get();
  if (l && c) equipment::ease_toward(*l, *c, t);
}

void lighttransform1::declare_methods(engine::MethodTable& table) {
  table.add(std::string(equipment_names::kLight), &lighttransform1::Light).remote_call();
}

void lighttransform1::update() {
  engine::NetworkView* v = game_object().get_component<engine::NetworkView>();
  if (!v || !v->is_mine()) return;
  // One call a frame, but never more than 60 a second: a client drawing faster must
  // stay inside the room server's per-player message budget.
  double now = world().time().time();
  if (now - last_sent_s_ < 1.0 / 60.0 - 1e-6) return;
  last_sent_s_ = now;
  v->rpc(std::string(equipment_names::kLight), net::Target::All);
}

void lighttransform1::Light() {
  engine::NetworkSystem& net = engine::NetworkSystem::of(world());
  engine::NetworkView* v = game_object().get_component<engine::NetworkView>();
  if (v && net.in_room() && net.current_sender() != 0 && net.current_sender() != v->owner_actor()) return;
  if (engine::Light* l = lightC.get()) l->intensity = 3.0f;
  engine::Transform* lt = lightT.get();
  engine::Transform* ct = camT.get();
  if (lt && ct) equipment::ease_toward(*lt, *ct, t);
  if (GameObject* f = flashlight.get()) f->set_active(true);
}

}  // namespace hw::game
