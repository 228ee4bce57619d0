#include "game/equipment/gun_manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/scene/camera.hpp"
#include "engine/ui/tap_targets.hpp"
#include "game/core/tags.hpp"
#include "game/equipment/equipment_names.hpp"

namespace hw::game {

using engine::GameObject;
namespace names = equipment_names;

namespace equipment {

bool tap_ray(engine::World& world, engine::Ray& out) {
  const engine::Input& in = world.input();
  if (in.touch_count() < 1 || in.touch(0).phase != engine::TouchPhase::Began) return false;
  engine::Vec2 at = in.touch(0).position;
  if (engine::ui::takes_tap_at(world, at)) return false;
  engine::Camera* cam = engine::Camera::main(world);
  if (!cam) return false;
  out = cam->screen_point_to_ray(engine::Vec3(at.x, at.y, 0.0f));
  return true;
}

namespace {
GameObject* find_under(GameObject& o, std::string_view name) {
  if (o.name() == name && !o.destroy_pending()) return &o;
  for (engine::Transform* t : o.transform().children())
    if (GameObject* f = find_under(t->game_object(), name)) return f;
  return nullptr;
}
}  // namespace

GameObject* find_any(engine::World& world, std::string_view name) {
  if (GameObject* o = world.find(name)) return o;
  for (GameObject* root : world.root_objects())
    if (GameObject* f = find_under(*root, name)) return f;
  return nullptr;
}

}  // namespace equipment

namespace {

// A held item: fixed in the hand, no gravity, a trigger the drop tap still hits.
void hold_still(GameObject& item) {
  if (auto* body = item.get_component<engine::Rigidbody>()) {
    body->set_constraints(engine::kFreezeAll);
    body->set_use_gravity(false);
  }
  if (auto* box = item.get_component<engine::BoxCollider>()) box->set_trigger(true);
  item.transform().set_local_euler_angles(engine::Vec3(0, 180, 0));
}

}  // namespace

GunManager::GunManager()
    : EquipmentHolder(
          {keys::kPLAYER1, false, 3.1f, 3.1f, names::kClaimWeapon, names::kClaimLight, false, keys::kPickUp1}) {}
gunmanager1::gunmanager1()
    : EquipmentHolder(
          {keys::kPLAYER2, true, 2.5f, 3.1f, names::kClaimWeapon, names::kClaimLight, true, keys::kPickUp3}) {}
gunmanager2::gunmanager2()
    : EquipmentHolder(
          {keys::kPLAYER3, true, 2.5f, 3.1f, names::kClaimWeapon3, names::kClaimLight3, true, keys::kPickUp2}) {}

void GunManager::declare_methods(engine::MethodTable& t) {
  t.add(std::string(names::kClaimWeapon), &GunManager::ClaimWeapon).remote_call();
  t.add(std::string(names::kClaimLight), &GunManager::ClaimLight).remote_call();
}
void gunmanager1::declare_methods(engine::MethodTable& t) {
  t.add(std::string(names::kClaimWeapon), &gunmanager1::ClaimWeapon).remote_call();
  t.add(std::string(names::kClaimLight), &gunmanager1::ClaimLight).remote_call();
}
void gunmanager2::declare_methods(engine::MethodTable& t) {
  t.add(std::string(names::kClaimWeapon3), &gunmanager2::ClaimWeapon3).remote_call();
  t.add(std::string(names::kClaimLight3), &gunmanager2::ClaimLight3).remote_call();
}

bool EquipmentHolder::owned() const {
  engine::NetworkView* v = game_object().get_component<engine::NetworkView>();
  return !v || v->is_mine();
}

void EquipmentHolder::on_first_active() {
  auto& prefs = world().prefs();
  auto find_items = [&] {
    if (GameObject* c = world().find(names::kCameraDevice)) cam1 = c->ref();
  };
  auto find_light = [&] {
    if (GameObject* s = world().find(names::kFlashlight)) spotlight = s->ref();
  };
  auto clear_held = [&] {
    if (!owned()) return;
    keys::clear(prefs, keys::kPickUpCamera);
    keys::clear(prefs, keys::kPickUpLight);
  };
  // The variants do the same steps in their own order.
  keys::set_flag(prefs, variant_.player_key);
  if (!variant_.sets_came1) {
    find_items();
    clear_held();
  } else if (variant_.player_key.name == keys::kPLAYER2.name) {
    clear_held();
    keys::set_flag(prefs, keys::kCame1);
    find_items();
  } else {
    keys::set_flag(prefs, keys::kCame1);
    clear_held();
    find_items();
  }
  find_light();
  // Missing items are looked up again when a pick-up needs them (the local player may
  // have one hidden in hand while this avatar appears).
  if (owned() && (!cam1 || !spotlight))
    world().log().info(logcat::game, type_name() + " on " + game_object().name() + ": no active \"" +
                                         std::string(!cam1 ? names::kCameraDevice : names::kFlashlight) +
                                         "\" at start; looked up again at pick-up");
}

GameObject* EquipmentHolder::world_camera_device() {
  if (!cam1)
    if (GameObject* c = equipment::find_any(world(), names::kCameraDevice)) cam1 = c->ref();
  return cam1.get();
}

GameObject* EquipmentHolder::world_flashlight() {
  if (!spotlight)
    if (GameObject* s = equipment::find_any(world(), names::kFlashlight)) spotlight = s->ref();
  return spotlight.get();
}

bool EquipmentHolder::tapped_view_id(GameObject& hit, int& id) const {
  auto* v = hit.get_component<engine::NetworkView>();
  if (!v || v->view_id <= 0) {
    world().log().warning(logcat::game, type_name() + ": \"" + hit.name() + "\" is tagged \"" + hit.tag() +
                                            "\" but has no network view; not claimed");
    return false;
  }
  id = v->view_id;
  return true;
}

void EquipmentHolder::update() {
  if (!owned() || Equip) return;
  engine::Ray ray;
  if (!equipment::tap_ray(world(), ray)) return;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::of(world());
  engine::NetworkView* v = view();
  auto tapped = [&](float reach, std::string_view tag) -> GameObject* {
    auto hit = physics.raycast(ray, reach, engine::kDefaultRaycastLayers, engine::QueryTriggers::Collide);
    if (!hit || !hit->collider) return nullptr;
    GameObject& o = hit->collider->game_object();
    return o.compare_tag(tag) ? &o : nullptr;
  };
  int id = 0;
  if (GameObject* o = tapped(variant_.camera_reach, tags::kCanGrab); o && v && tapped_view_id(*o, id)) {
    v->rpc(std::string(variant_.claim_weapon), net::Target::All, {engine::CallValue(id)}, variant_.buffer_weapon_claim);
    PickUp();
  }
  if (GameObject* o = tapped(variant_.light_reach, tags::kCanLight); o && v && tapped_view_id(*o, id)) {
    v->rpc(std::string(variant_.claim_light), net::Target::All, {engine::CallValue(id)});
    PickUpFlash();
  }
}

bool EquipmentHolder::TakeItem(GameObject& item) {
  engine::NetworkView* v = view();
  int id = 0;
  if (!owned() || Equip || !v || !tapped_view_id(item, id)) return false;
  if (item.compare_tag(tags::kCanGrab)) {
    v->rpc(std::string(variant_.claim_weapon), net::Target::All, {engine::CallValue(id)}, variant_.buffer_weapon_claim);
    PickUp();
    return true;
  }
  if (item.compare_tag(tags::kCanLight)) {
    v->rpc(std::string(variant_.claim_light), net::Target::All, {engine::CallValue(id)});
    PickUpFlash();
    return true;
  }
  return false;
}

bool EquipmentHolder::from_owner(std::string_view call) const {
  engine::NetworkView* v = game_object().get_component<engine::NetworkView>();
  engine::NetworkSystem& net = engine::NetworkSystem::of(world());
  if (!v || !net.in_room() || net.current_sender() == 0 || net.current_sender() == v->owner_actor()) return true;
  world().log().warning(logcat::game, std::string(call) + " on " + game_object().name() + " from actor " +
                                          std::to_string(net.current_sender()) + ", who does not own it; ignored");
  return false;
}

GameObject* EquipmentHolder::claimed_object(std::string_view call, int id, std::string_view free_tag,
                                            std::string_view held_tag) const {
  engine::NetworkView* target = engine::NetworkSystem::of(world()).view(id);
  if (!target) {
    world().log().warning(logcat::game, std::string(call) + " on " + game_object().name() +
                                            ": no object with view id " + std::to_string(id) + " here; ignored");
    return nullptr;
  }
  GameObject& o = target->game_object();
  if (!o.compare_tag(free_tag) && !o.compare_tag(held_tag)) {
    world().log().warning(logcat::game, std::string(call) + " on " + game_object().name() + ": \"" + o.name() +
                                            "\" (view id " + std::to_string(id) + ") is no item to hold; ignored");
    return nullptr;
  }
  return &o;
}

void EquipmentHolder::claim(GameObject& item, std::string_view held_tag, GameObject* hold, engine::Rig* arm) {
  item.set_tag(std::string(held_tag));
  if (hold) {
    item.transform().set_parent(&hold->transform(), true);
    item.transform().set_position_and_rotation(hold->transform().position(), hold->transform().rotation());
  } else {
    world().log().error(logcat::game,
                        type_name() + " on " + game_object().name() + ": no hand point for \"" + item.name() + "\"");
  }
  hold_still(item);
  if (auto* body = item.get_component<engine::Rigidbody>()) body->set_kinematic(true);
  if (arm) arm->weight = 1.0f;
}

void EquipmentHolder::ClaimWeapon(int id) {
  std::string_view call = variant_.claim_weapon;
  if (!from_owner(call)) return;
  if (GameObject* item = claimed_object(call, id, tags::kCanGrab, tags::kDropGrab))
    claim(*item, tags::kDropGrab, HoldPosition.get(), rig.get());
}

void EquipmentHolder::ClaimLight(int id) {
  std::string_view call = variant_.claim_light;
  if (!from_owner(call)) return;
  if (GameObject* item = claimed_object(call, id, tags::kCanLight, tags::kDropLight))
    claim(*item, tags::kDropLight, HoldPositionLight.get(), rigLight.get());
}

void EquipmentHolder::PickUp() {
  auto& prefs = world().prefs();
  keys::set_flag(prefs, variant_.pick_up_key);
  keys::set(prefs, keys::kPickUpCamera, 1);
  GameObject* device = world_camera_device();
  if (device) device->set_active(false);
  if (GameObject* p = CameraPos.get()) p->set_active(true);
  if (GameObject* in_hand = currentWeapon.get()) {
    in_hand->set_tag(std::string(tags::kDropGrab));
    hold_still(*in_hand);
  }
  if (device) device->set_layer(layers::kPlayerChar);
  Equip = true;
  taken_frame_ = world().time().frame_count();
}

bool EquipmentHolder::took_this_frame() const { return taken_frame_ == world().time().frame_count(); }

void EquipmentHolder::PickUpFlash() {
  keys::set(world().prefs(), keys::kPickUpLight, 1);
  if (GameObject* p = CameraPosLight.get()) p->set_active(true);
  Equip = true;
  taken_frame_ = world().time().frame_count();
  if (GameObject* s = world_flashlight()) s->set_active(false);
  if (GameObject* in_hand = currentWeaponLight.get()) {
    in_hand->set_tag(std::string(tags::kDropLight));
    hold_still(*in_hand);
  }
}

}  // namespace hw::game
