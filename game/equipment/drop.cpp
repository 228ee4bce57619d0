#include "game/equipment/drop.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/scene/ray.hpp"
#include "game/core/tags.hpp"
#include "game/equipment/equipment_names.hpp"

namespace hw::game {

using engine::GameObject;
namespace names = equipment_names;

drop::drop() : DropHandler({keys::kPickUp1, false}) {}
drop1::drop1() : DropHandler({keys::kPickUp3, true}) {}
drop2::drop2() : DropHandler({keys::kPickUp2, false}) {}

void DropHandler::declare_common(engine::MethodTable& t) {
  t.add(std::string(names::kDrop), &DropHandler::Drop).remote_call();
  t.add(std::string(names::kDropLight), &DropHandler::DropLight).remote_call();
  // Entry points for the avatar's death, bound by name.
  t.add("DropCamDie", &DropHandler::DropCamDie);
  t.add("DropLightDie", &DropHandler::DropLightDie);
}

bool DropHandler::owned() const {
  engine::NetworkView* v = game_object().get_component<engine::NetworkView>();
  return !v || v->is_mine();
}

void DropHandler::on_first_active() {
  if (GameObject* c = world().find(names::kCameraDevice)) {
    cam1 = c->ref();
    currentWeapon = c->ref();
  }
  if (GameObject* s = world().find(names::kFlashlight)) spotlight = s->ref();
  if (!holder()) log_unset_holder();
}

void DropHandler::log_unset_holder() {
  world().log().error(logcat::game, type_name() + " on " + game_object().name() + ": its holder is not set");
}

GameObject* DropHandler::world_camera_device() {
  if (!currentWeapon)
    if (GameObject* c = equipment::find_any(world(), names::kCameraDevice)) currentWeapon = c->ref();
  if (!cam1) cam1 = currentWeapon;
  return currentWeapon.get();
}

GameObject* DropHandler::world_flashlight() {
  if (!spotlight)
    if (GameObject* s = equipment::find_any(world(), names::kFlashlight)) spotlight = s->ref();
  return spotlight.get();
}

void DropHandler::update() {
  EquipmentHolder* h = holder();
  if (!owned() || !h || !h->Equip || h->took_this_frame()) return;
  engine::Ray ray;
  if (!equipment::tap_ray(world(), ray)) return;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::of(world());
  auto tapped = [&](std::string_view tag) {
    auto hit = physics.raycast(ray, engine::kInfinity, engine::kDefaultRaycastLayers, engine::QueryTriggers::Collide);
    return hit && hit->collider && hit->collider->game_object().compare_tag(tag);
  };
  if (tapped(tags::kDropGrab)) {
    DropCam();
    send(names::kDrop, variant_.buffer_second_drop);
  }
  if (tapped(tags::kDropLight)) {
    DropL();
    send(names::kDropLight, false);
  }
}

void DropHandler::send(std::string_view call, bool buffered) {
  if (engine::NetworkView* v = view()) v->rpc(std::string(call), net::Target::All, {}, buffered);
}

void DropHandler::DropCam() {
  auto& prefs = world().prefs();
  keys::clear(prefs, keys::kPickUpCamera);
  keys::clear(prefs, variant_.pick_up_key);
  world_camera_device();
  if (GameObject* c = cam1.get()) c->set_active(true);
  if (GameObject* p = CameraPos.get()) p->set_active(false);
  if (GameObject* c = cam1.get()) c->set_layer(layers::kPlayerChar2);
  send(names::kDrop, false);
  if (EquipmentHolder* h = holder()) h->Equip = false;
}

void DropHandler::DropL() {
  keys::clear(world().prefs(), keys::kPickUpLight);
  if (GameObject* p = CameraPosLight.get()) p->set_active(false);
  GameObject* s = world_flashlight();
  if (s) s->set_active(true);
  if (s) s->set_layer(layers::kPlayerChar2);
  send(names::kDropLight, false);
  if (EquipmentHolder* h = holder()) h->Equip = false;
}

bool DropHandler::from_owner(std::string_view call) const {
  engine::NetworkView* v = game_object().get_component<engine::NetworkView>();
  engine::NetworkSystem& net = engine::NetworkSystem::of(world());
  if (!v || !net.in_room() || net.current_sender() == 0 || net.current_sender() == v->owner_actor()) return true;
  world().log().warning(logcat::game, std::string(call) + " on " + game_object().name() + " from actor " +
                                          std::to_string(net.current_sender()) + ", who does not own it; ignored");
  return false;
}

void DropHandler::release(GameObject* item, std::string_view free_tag, engine::Rig* arm) {
  if (!item) {
    world().log().error(logcat::game,
                        type_name() + " on " + game_object().name() + ": no \"" +
                            std::string(free_tag == tags::kCanGrab ? names::kCameraDevice : names::kFlashlight) +
                            "\" to release");
  } else {
    if (auto* body = item->get_component<engine::Rigidbody>()) {
      body->set_kinematic(false);
      body->set_use_gravity(true);
      body->set_constraints(engine::kFreezeNone);
    }
    if (auto* box = item->get_component<engine::BoxCollider>()) box->set_trigger(false);
    // Out of the hand where it hangs now; physics takes it from there.
    item->transform().set_parent(nullptr, true);
    item->set_tag(std::string(free_tag));
  }
  if (arm) arm->weight = 0.0f;
}

void DropHandler::Drop() {
  if (!from_owner(names::kDrop)) return;
  release(world_camera_device(), tags::kCanGrab, rig.get());
}

void DropHandler::DropLight() {
  if (!from_owner(names::kDropLight)) return;
  release(world_flashlight(), tags::kCanLight, rigLight.get());
}

void DropHandler::PutDownCamera() {
  if (!owned() || keys::get(world().prefs(), keys::kPickUpCamera) != 1) return;
  DropCam();
  send(names::kDrop, variant_.buffer_second_drop);
}

void DropHandler::DropCamDie() {
  if (!owned() || keys::get(world().prefs(), keys::kPickUpCamera) != 1) return;
  DropCam();
  send(names::kDrop, variant_.buffer_second_drop);
}

void DropHandler::DropLightDie() {
  if (!owned() || keys::get(world().prefs(), keys::kPickUpLight) != 1) return;
  DropL();
  send(names::kDropLight, false);
}

}  // namespace hw::game
