#pragma once
// Drop handling: the holder's owner taps the held item (no reach limit) and the avatar's
// drop component undoes the owner's in-hand presentation, then "Drop" / "DropLight"
// releases the item into the world on every client, tagged free again. The same happens
// on death through DropCamDie() / DropLightDie(), which the avatar template binds to the
// player's death.
//
// Three variants, one per holder variant (drop / drop1 / drop2), differing in the
// DropVariant values. The items are found by name when the component starts; one that was
// not there (hidden in the local player's hand at that moment) is looked up again, also
// among inactive objects, when a drop needs it.
//
// Incoming drops are taken from the avatar's owner only (the server stamps the sender).
// DropCamDie() / DropLightDie() do nothing on a copy of another player's avatar, in every
// variant: there the owner's steps would clear this client's own held-item keys and pull
// the item out of whichever hand holds it here, and the owner's client sends the release
// to everybody anyway. On the owner they drop only what the player holds: a death with
// the flashlight in hand must not also pull the camera device out of another player's.
#include <string_view>

#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "game/core/pref_keys.hpp"
#include "game/equipment/gun_manager.hpp"

namespace hw::engine {
class GameObject;
class MethodTable;
class Rig;
}  // namespace hw::engine

namespace hw::game {

struct DropVariant {
  keys::FlagKey pick_up_key;  // deleted beside "PickUpCamera"
  bool buffer_second_drop = false;
};

class DropHandler : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::GameObject> currentWeapon;
  engine::Ref<engine::Rig> rig;
  engine::Ref<engine::Rig> rigLight;
  engine::Ref<engine::GameObject> cam1;
  engine::Ref<engine::GameObject> CameraPos;
  engine::Ref<engine::GameObject> spotlight;
  engine::Ref<engine::GameObject> CameraPosLight;

  void Drop();
  void DropLight();
  void DropCam();
  void DropL();
  void DropCamDie();
  void DropLightDie();
  // Puts the held camera device down as a tap on it does (the key-driven pick-up's drop).
  void PutDownCamera();

  // The paired holder (each variant names and types its own field).
  virtual EquipmentHolder* holder() const = 0;
  const DropVariant& variant() const { return variant_; }

 protected:
  explicit DropHandler(DropVariant v) : variant_(v) {}
  void on_first_active() override;
  void update() override;
  static void declare_common(engine::MethodTable& t);

 private:
  bool owned() const;
  void log_unset_holder();
  bool from_owner(std::string_view call) const;
  void send(std::string_view call, bool buffered);
  void release(engine::GameObject* item, std::string_view free_tag, engine::Rig* arm);
  engine::GameObject* world_camera_device();
  engine::GameObject* world_flashlight();

  DropVariant variant_;
};

class drop : public DropHandler {
 public:
  engine::Ref<GunManager> gunManager;
  drop();
  EquipmentHolder* holder() const override { return gunManager.get(); }
  static void declare_methods(engine::MethodTable& t) { declare_common(t); }
};

class drop1 : public DropHandler {
 public:
  engine::Ref<gunmanager1> gunmanager;
  drop1();
  EquipmentHolder* holder() const override { return gunmanager.get(); }
  static void declare_methods(engine::MethodTable& t) { declare_common(t); }
};

class drop2 : public DropHandler {
 public:
  engine::Ref<gunmanager2> gunManager;
  drop2();
  EquipmentHolder* holder() const override { return gunManager.get(); }
  static void declare_methods(engine::MethodTable& t) { declare_common(t); }
};

}  // namespace hw::game
