#pragma once
// Equipment holders: the avatar's part that takes the camera device or the flashlight
// when its owner taps one within reach, and moves the item into the avatar's hand on
// every client by a remote call ("ClaimWeapon" / "ClaimLight" with the item's view id).
//
// Three variants, one per avatar template, alike but for the values in HolderVariant
// (keys, reach, call names, which claim is buffered for later joiners). The paired drop
// component (drop.hpp) clears Equip.
//
// Incoming claims are checked: only the avatar's owner may claim for it (the server
// stamps the sender), and only an object that carries one of the items' tags can be
// claimed, so a bad peer cannot pull an avatar or a wall into somebody's hand. A claim
// naming a view id this client does not have, or a tapped tagged object without a
// network view, is ignored with one log line naming it.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::engine {
class GameObject;
class MethodTable;
class Rig;
struct Ray;
}  // namespace hw::engine

namespace hw::game {

struct HolderVariant {
  keys::FlagKey player_key;   // set at creation on every client
  bool sets_came1 = false;    // "came1" too
  float camera_reach = 3.1f;  // units
  float light_reach = 3.1f;   // units
  std::string_view claim_weapon;
  std::string_view claim_light;
  bool buffer_weapon_claim = false;
  keys::FlagKey pick_up_key;  // beside "PickUpCamera"
};

class EquipmentHolder : public engine::NetworkBehaviour {
 public:
  bool Equip = false;
  engine::Ref<engine::Rig> rig;
  engine::Ref<engine::Rig> rigLight;
  engine::Ref<engine::GameObject> HoldPosition;
  engine::Ref<engine::GameObject> currentWeapon;
  engine::Ref<engine::GameObject> CameraPos;
  engine::Ref<engine::GameObject> cam1;
  engine::Ref<engine::GameObject> HoldPositionLight;
  engine::Ref<engine::GameObject> currentWeaponLight;
  engine::Ref<engine::GameObject> CameraPosLight;
  engine::Ref<engine::GameObject> spotlight;

  void ClaimWeapon(int id);
  void ClaimLight(int id);
  void PickUp();
  void PickUpFlash();
  // Takes `item` as a tap on it would (the claim to all, then the owner's steps), for the
  // key-driven pick-up: false when something is held already or `item` is no free item.
  bool TakeItem(engine::GameObject& item);

  const HolderVariant& variant() const { return variant_; }
  // Whether an item was taken in the current frame. The tap that took it is still the
  // frame's tap when the drop component looks, and the item now shows in the hand, maybe
  // right under the finger: that tap must not put it straight down again.
  bool took_this_frame() const;

 protected:
  explicit EquipmentHolder(HolderVariant v) : variant_(v) {}
  void on_first_active() override;
  void update() override;

 private:
  bool owned() const;
  bool from_owner(std::string_view call) const;
  // The tapped object's view id, or nothing (logged) when it has no network view.
  bool tapped_view_id(engine::GameObject& hit, int& id) const;
  // `id`'s object when it carries one of `tags`; else nothing, logged.
  engine::GameObject* claimed_object(std::string_view call, int id, std::string_view free_tag,
                                     std::string_view held_tag) const;
  void claim(engine::GameObject& item, std::string_view held_tag, engine::GameObject* hold, engine::Rig* arm);
  engine::GameObject* world_camera_device();
  engine::GameObject* world_flashlight();

  HolderVariant variant_;
  std::uint64_t taken_frame_ = ~std::uint64_t{0};
};

class GunManager : public EquipmentHolder {
 public:
  GunManager();
  static void declare_methods(engine::MethodTable& t);
};

class gunmanager1 : public EquipmentHolder {
 public:
  // Carried by the template; nothing reads them.
  bool shot1 = true;
  engine::Ref<engine::GameObject> button1;
  engine::Ref<engine::GameObject> button2;
  engine::Ref<engine::GameObject> button3;

  gunmanager1();
  static void declare_methods(engine::MethodTable& t);
};

class gunmanager2 : public EquipmentHolder {
 public:
  gunmanager2();
  static void declare_methods(engine::MethodTable& t);
  void ClaimWeapon3(int id) { ClaimWeapon(id); }
  void ClaimLight3(int id) { ClaimLight(id); }
};

namespace equipment {

// The ray of a tap that began this frame: the first touch of the list, in the frame it
// lands, from the main camera. False when there is none, when no main camera is there,
// or when the touch lands on an interface element that takes taps (a HUD button over an
// item must not also claim or drop it).
bool tap_ray(engine::World& world, engine::Ray& out);

// An object by name, inactive ones too (a held item is hidden on its holder's client);
// nullptr when there is none.
engine::GameObject* find_any(engine::World& world, std::string_view name);

}  // namespace equipment

}  // namespace hw::game
