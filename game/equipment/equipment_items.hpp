#pragma once
// The held equipment as built objects: the level's two items, and the avatar's parts for
// them (hand points, the owner's in-hand items, the flashlight rig, the holder and its
// drop component), plus the camera device's night-vision view.
//
// Avatar layout added by add_avatar_equipment (names in equipment_names.hpp):
//   head/HoldPosition                    the camera device's hand point
//   head/CameraPos (inactive)            the owner's in-hand device; CameraDeviceHand in it
//   FlashlightRig                        eased toward head by lighttransform1 ("Light")
//     HoldPositionLight                  the flashlight's hand point
//     CameraPosLight (inactive)          the owner's in-hand flashlight (flashlightHand) and
//                                        its shadowed spot light (Beam)
// The hand points hang under head, not under the look camera: copies of other players'
// avatars lose their camera but keep head, whose pose (the view's pitch and yaw, see
// HeadFollowsLook) reaches them in the avatar's stream. So an item claimed by another
// player hangs in that player's hand on every client, and the arm rigs keep their targets.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class World;
class GameObject;
class Rig;
class Camera;
class MethodTable;
}  // namespace hw::engine

namespace hw::game {

enum class HolderKind { GunManager, gunmanager1, gunmanager2 };

// The level's items, free on the ground: a networked object each (the caller gives the
// view its scene id), with a rigid body, a box collider and the free tag.
engine::GameObject& make_camera_device(engine::World& world, const engine::Vec3& position);
engine::GameObject& make_flashlight(engine::World& world, const engine::Vec3& position);

struct AvatarEquipmentParts {
  engine::GameObject* head = nullptr;
  engine::GameObject* camera = nullptr;  // the look camera (owner only, after start)
  engine::Rig* rig = nullptr;            // the camera device's arm rig
  engine::Rig* rigLight = nullptr;       // the flashlight's arm rig
};
// Adds the hand points, in-hand items, the flashlight rig and the holder / drop pair of
// `kind` to the avatar `root`. Returns the two hand points for the arm rigs' targets.
struct HandPoints {
  engine::GameObject* hold = nullptr;
  engine::GameObject* hold_light = nullptr;
};
HandPoints add_avatar_hand_points(engine::World& world, engine::GameObject& root, engine::GameObject& head);
void add_avatar_equipment(engine::World& world, engine::GameObject& root, const AvatarEquipmentParts& parts,
                          const HandPoints& hands, HolderKind kind);

// On the owner, head takes the look camera's rotation every late step, so the hand points
// under it point where the player looks and the stream carries the pitch to the copies.
class HeadFollowsLook : public engine::Component {
 public:
  engine::Ref<engine::GameObject> head;
  engine::Ref<engine::GameObject> camera;

 protected:
  void late_update() override;
};

// The camera device's night-vision view: while the owner holds the device, the HUD's
// night-vision button switches the look camera's view to green, grainy and brighter
// exposed, with a recording mark in the corner. Dropping the device switches it off.
class NightVision : public engine::Component {
 public:
  engine::Ref<engine::GameObject> CameraPos;  // active while the device is held here
  engine::Ref<engine::GameObject> camera;     // the look camera
  engine::Ref<engine::GameObject> hud;        // built on the owner
  engine::Ref<engine::GameObject> toggle;     // the HUD button
  engine::Ref<engine::GameObject> mark;       // the recording mark
  bool on = false;

  void Toggle();
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
  void late_update() override;
  void on_destroyed() override;

 private:
  void apply(bool held);
  bool was_holding_ = false;  // the button is shown when the device comes into the hand
};

}  // namespace hw::game
