#include "game/equipment/weapon_pick.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/equipment/drop.hpp"
#include "game/equipment/equipment_names.hpp"

namespace hw::game {

using engine::GameObject;
namespace names = equipment_names;

namespace {
void show(engine::Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->set_active(on);
}
}  // namespace

void WeaponPick::declare_methods(engine::MethodTable& t) {
  t.add("PickUp", &WeaponPick::PickUp);
  t.add("Drop", &WeaponPick::Drop);
  t.add("CheckWeapons", &WeaponPick::CheckWeapons);
  t.add("LaunchProjectile", &WeaponPick::LaunchProjectile);
}

void WeaponPick::on_created() {
  if (auto* v = game_object().get_component<engine::NetworkView>()) PV = v->ref<engine::NetworkView>();
}

bool WeaponPick::owned() const {
  engine::NetworkView* v = PV.get();
  return !v || v->is_mine();
}

void WeaponPick::on_first_active() {
  invoke("LaunchProjectile", 1.0f);
  show(button, false);
  show(buttonoff, false);
}

void WeaponPick::LaunchProjectile() {
  if (GameObject* r = world().find(names::kCameraRig))
    if (auto* layer = r->get_component<engine::Rig>()) rig = layer->ref<engine::Rig>();
  if (GameObject* d = world().find(names::kDestination))
    equipPosition = engine::Ref<engine::Transform>(&d->transform(), d->ref().alive_token());
  else
    world().log().error(logcat::game, "WeaponPick on " + game_object().name() + ": no \"" +
                                          std::string(names::kDestination) + "\" in the scene");
}

void WeaponPick::record() {
  realPosition = transform().position();
  realRotation = transform().rotation();
}

EquipmentHolder* WeaponPick::local_holder() const {
  for (GameObject* o : world().find_all_with_tag(tags::kPlayer)) {
    auto* v = o->get_component<engine::NetworkView>();
    auto* h = o->get_component<EquipmentHolder>();
    if (h && (!v || v->is_mine())) return h;
  }
  return nullptr;
}

DropHandler* WeaponPick::local_dropper() const {
  EquipmentHolder* h = local_holder();
  return h ? h->game_object().get_component<DropHandler>() : nullptr;
}

void WeaponPick::update() {
  if (!owned()) return;
  // A networked item handed to the holder and since put down some other way (a tap, a
  // death) is no longer held here.
  if (GameObject* held = currentWeapon.get();
      held && held->get_component<engine::NetworkView>() && keys::get(world().prefs(), keys::kPickUpCamera) != 1) {
    currentWeapon = {};
    show(buttonoff, false);
  }
  record();
  CheckWeapons();
  const engine::Input& in = world().input();
  if (canGrab) {
    show(button, true);
    if (in.key_down("e")) {
      if (currentWeapon) Drop();
      PickUp();
      record();
    }
  }
  if (currentWeapon) {
    show(buttonoff, true);
    if (in.key_down("g")) {
      Drop();
      record();
    }
  }
}

void WeaponPick::CheckWeapons() {
  engine::Camera* cam = engine::Camera::main(world());
  if (cam) {
    const engine::Transform& ct = cam->transform();
    auto hit = engine::PhysicsWorld::of(world()).raycast(ct.position(), ct.forward(), distance);
    if (!hit || !hit->collider) {
      canGrab = false;
    } else if (GameObject& o = hit->collider->game_object(); o.compare_tag(tags::kCanGrab)) {
      canGrab = true;
      wp = o.ref();
    }
  }
  show(button, false);
}

void WeaponPick::PickUp() {
  GameObject* seen = wp.get();
  engine::Transform* at = equipPosition.get();
  // Nothing seen yet (or no equip point): nothing to take.
  if (!seen || !at) return;
  if (seen->get_component<engine::NetworkView>()) {
    EquipmentHolder* h = local_holder();
    if (!h) {
      world().log().warning(logcat::game, "WeaponPick on " + game_object().name() + ": \"" + seen->name() +
                                              "\" is a networked item and no avatar of this player can take it");
      return;
    }
    if (!h->TakeItem(*seen)) return;
    show(buttonoff, true);
    currentWeapon = wp;
    return;
  }
  transform().set_position_and_rotation(at->position(), at->rotation());
  if (auto* body = game_object().get_component<engine::Rigidbody>()) {
    body->set_constraints(engine::kFreezePositionY | engine::kFreezeRotationY);
    body->set_use_gravity(false);
  }
  show(buttonoff, true);
  if (GameObject* c = camera.get()) c->set_tag(std::string(names::kCameraoffTag));
  currentWeapon = wp;
  seen->transform().set_position(at->position());
  seen->transform().set_local_euler_angles(engine::Vec3(0));
  if (auto* body = seen->get_component<engine::Rigidbody>()) body->set_kinematic(true);
  if (auto* box = seen->get_component<engine::BoxCollider>()) box->set_trigger(true);
}

void WeaponPick::Drop() {
  GameObject* held = currentWeapon.get();
  // Nothing held: nothing to let go.
  if (!held) return;
  if (held->get_component<engine::NetworkView>()) {
    if (DropHandler* d = local_dropper()) d->PutDownCamera();
    show(buttonoff, false);
    currentWeapon = {};
    return;
  }
  if (auto* body = game_object().get_component<engine::Rigidbody>()) {
    body->set_constraints(engine::kFreezeNone);
    body->set_use_gravity(true);
  }
  show(buttonoff, false);
  if (GameObject* c = camera.get()) c->set_tag(std::string(tags::kCanGrab));
  held->transform().set_parent(nullptr, true);
  if (auto* box = held->get_component<engine::BoxCollider>()) box->set_trigger(false);
  if (auto* body = held->get_component<engine::Rigidbody>()) body->set_kinematic(false);
  currentWeapon = {};
}

void WeaponPick::on_serialize_view(engine::NetStream& s) {
  if (s.is_writing()) {
    s.send_next(transform().position());
    s.send_next(transform().rotation());
    return;
  }
  engine::Vec3 p = s.receive_vec3();
  engine::Quat r = s.receive_quat();
  // A short or non-finite stream (a broken or hostile peer) changes nothing.
  if (s.bad() || !std::isfinite(glm::dot(p, p)) || !std::isfinite(glm::dot(r, r))) return;
  realPosition = p;
  realRotation = r;
}

}  // namespace hw::game
