#pragma once
// WeaponPick: a key-driven pick-up that aims from the centre of the view. On the client
// that owns its network view it looks along the main camera's forward for an object
// tagged "CanGrab" within `distance`, shows the pick-up prompt while one was seen, and on
// E (or the prompt) snaps its own object and the seen one to the equip point
// "Destination"; G (or the drop prompt) lets them fall. It streams its own object's pose;
// copies only keep what they read.
//
// A networked item (the match's camera device) is never moved here: moved without a
// remote call it would be out of step with every other client. WeaponPick hands it to the
// local player's equipment holder instead, which claims it as a tap does, and G puts it
// down through the avatar's drop component; so in the match E and G (or the prompts) are
// a desk player's way to take the device that is in view, in step with everybody. Its own
// object is a marker of its own, neither an avatar nor an item.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class GameObject;
class MethodTable;
class Rig;
class Transform;
}  // namespace hw::engine

namespace hw::game {

class EquipmentHolder;
class DropHandler;

class WeaponPick : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::Transform> equipPosition;
  float distance = 10.0f;
  engine::Ref<engine::GameObject> currentWeapon;
  engine::Ref<engine::GameObject> wp;
  engine::Vec3 realPosition{0, 0, 0};
  engine::Quat realRotation{1, 0, 0, 0};
  engine::Ref<engine::Rig> rig;
  float pointSpeed = 200.0f;
  engine::Ref<engine::GameObject> camera;
  engine::Ref<engine::Transform> cameraa;
  int targetValue = 0;
  engine::Ref<engine::NetworkView> PV;
  bool canGrab = false;
  engine::Ref<engine::GameObject> button;
  engine::Ref<engine::GameObject> buttonoff;

  void PickUp();
  void Drop();
  void CheckWeapons();
  void LaunchProjectile();
  void on_serialize_view(engine::NetStream& stream) override;
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
  void on_first_active() override;
  void update() override;

 private:
  bool owned() const;
  void record();
  // The local player's holder and drop component (the owned avatar's), or nullptr.
  EquipmentHolder* local_holder() const;
  DropHandler* local_dropper() const;
};

}  // namespace hw::game
