#pragma once
// The player avatar template ("PlayerController", networked) and the glue components
// that only the template needs.
//
// Layout (names are what the components and other subsystems look up):
//   PlayerController          tag "Player", layer 3; network view, rigid body capsule,
//                             animator, CustomCharacterController, AvatarRootSync,
//                             animationPV, TurnController, stepsound (+ audio source),
//                             AvatarAnimationDriver, RigBuilder, AvatarHud, UserName,
//                             ChangeName (named "ActorNumber N" once it starts), AvatarDress
//     Body/player1..player8   the visible body parts (simple shapes)
//     playerText              the floating name label (billboard)
//     head                    the streamed look point, eye height
//     AimTarget               0.7 in front of the camera (streamed)
//     player/PlayerCamera     the look camera: Camera (tag "MainCamera"), CameraBrain,
//                             VirtualCamera (aim stage, follows head), AudioListener
//     head/HoldPosition, FlashlightRig/HoldPositionLight   hand points for held items,
//                             kept by copies (game/equipment/equipment_items.hpp)
//     RigCamera, RigLight     arm rig layers (weight 0), two-bone constraints of the
//                             right arm reaching for the hand points
//     RigLeftHand             the left arm reaching for the right hand's grip
//                             (Body/.../RightHand/RightHandGrip, "rightHand" on the
//                             owner), aimed there by the camera's rigsearch
//     CameraTarget            the camera's follow point, eased after head (cameratarget)
// The look camera also carries findcvc (follows the tagged "CameraTarget"),
// FindTargetCamera (adds it to the scene's "GroupCameraTarget") and lighttransform (the
// scene's fill light "Spot(player2)" eases after the view); copies lose all of them
// with the camera.
//
// Equipment (the holder / drop pair), by template:
//   "PlayerController"   GunManager + drop      (the one the player manager spawns)
//   "PlayerController1"  gunmanager1 + drop1
//   "PlayerController2"  gunmanager2 + drop2
//
// The owner's copy also gets the touch controls (AvatarHud): a canvas with the
// "FixedJoystick", a look panel driving the avatar's virtual camera (CameraControllerPanel,
// with a TouchField that touchpadss228 and FPSControllerCustom read), the jump button and
// the turn buttons, unless the scene already has a "FixedJoystick".
#include <string>

#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class World;
class GameObject;
namespace anim {
class Animator;
}
}  // namespace hw::engine

namespace hw::game {

// Registers the avatar template (and replaces a placeholder of the same name).
void register_avatar_templates(engine::World& world);

// Part names inside the template.
namespace avatar_parts {
inline constexpr const char* kBody = "Body";
inline constexpr const char* kPlayerText = "playerText";
inline constexpr const char* kHead = "head";
inline constexpr const char* kAimTarget = "AimTarget";
inline constexpr const char* kPlayer = "player";
inline constexpr const char* kCamera = "player/PlayerCamera";
inline constexpr const char* kHoldPosition = "head/HoldPosition";
inline constexpr const char* kHoldPositionLight = "FlashlightRig/HoldPositionLight";
inline constexpr const char* kRigCamera = "RigCamera";
inline constexpr const char* kRigLight = "RigLight";
inline constexpr const char* kHud = "PlayerHUD";
inline constexpr const char* kLookPanel = "LookPanel";
inline constexpr float kLookSensitivity = 5.0f;  // the look panel's scene value
inline constexpr const char* kCameraTarget = "CameraTarget";
inline constexpr const char* kRightHandGrip = "RightHandGrip";
inline constexpr const char* kRigLeftHand = "RigLeftHand";
inline constexpr const char* kTurnLeftButton = "TurnLeftButton";
inline constexpr const char* kTurnRightButton = "TurnRightButton";
inline constexpr float kFillLightEasing = 0.25f;  // lighttransform's t on the look camera
}  // namespace avatar_parts

// Plays the avatar's animator states from its parameters: "Jump" when the trigger is
// set (its clip calls Jump() by an animation event, which gives the impulse), then back
// to "Idle" or "Walk" by "magnitude". The walk clip calls Step() twice per cycle.
class AvatarAnimationDriver : public engine::Component {
 public:
  float walk_threshold = 0.1f;  // "magnitude" above this walks

 protected:
  void on_first_active() override;
  void update() override;

 private:
  engine::Ref<engine::anim::Animator> anim_;
};

// The owner's touch controls, built when the owner's avatar is created and removed with
// it.
// The touch HUD's jump button ("JumpButton"): while pressed it holds the virtual button
// "Jump", which the owner's controller answers like Space. For HUD builders.
engine::GameObject& add_jump_button(engine::World& world, engine::GameObject& hud_canvas);
// The touch HUD's two turn buttons (animturnleft, carPlayer) driving `animator`'s
// "turnAngle".
void add_turn_buttons(engine::World& world, engine::GameObject& hud_canvas, engine::anim::Animator* animator);

// On the owner's copy only, at creation: tags the look camera's follow point
// "CameraTarget" and names the right hand's grip "rightHand", the scene-wide names the
// camera's findcvc / FindTargetCamera and rigsearch look up. Copies keep neither, so a
// lookup never lands on another player's avatar.
class LocalAvatarMarks : public engine::Component {
 public:
  engine::Ref<engine::GameObject> camera_target;
  engine::Ref<engine::GameObject> right_hand;

 protected:
  void on_created() override;
};

class AvatarHud : public engine::Component {
 public:
  engine::Ref<engine::GameObject> hud;

 protected:
  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;
};

}  // namespace hw::game
