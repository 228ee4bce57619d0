#pragma once
// Names, tags and animator parameters the avatar components look up. Scenes and
// templates use these constants only, so a scene built with one spelling and searched
// with another cannot happen.
#include <string_view>

namespace hw::game::avatar_names {

// The networked avatar template (the player manager instantiates it by this name).
inline constexpr std::string_view kAvatarTemplate = "PlayerController";
// The same avatar with the other two equipment holder variants (avatar_template.hpp).
inline constexpr std::string_view kAvatarTemplate1 = "PlayerController1";
inline constexpr std::string_view kAvatarTemplate2 = "PlayerController2";

// Scene objects found by name.
inline constexpr std::string_view kFixedJoystick = "FixedJoystick";
inline constexpr std::string_view kRightHand = "rightHand";
inline constexpr std::string_view kDestination = "Destination";

// Tags.
inline constexpr std::string_view kCameraTargetTag = "CameraTarget";
inline constexpr std::string_view kGroupCameraTargetTag = "GroupCameraTarget";

// Input axes.
inline constexpr std::string_view kHorizontalAxis = "Horizontal";
inline constexpr std::string_view kVerticalAxis = "Vertical";
inline constexpr std::string_view kMouseXAxis = "Mouse X";
inline constexpr std::string_view kMouseYAxis = "Mouse Y";

// Keys (engine input names).
inline constexpr std::string_view kKeyW = "w";
inline constexpr std::string_view kKeyA = "a";
inline constexpr std::string_view kKeyS = "s";
inline constexpr std::string_view kKeyD = "d";
inline constexpr std::string_view kKeyLeftShift = "left shift";
inline constexpr std::string_view kKeySpace = "space";
inline constexpr std::string_view kJumpButton = "Jump";  // the virtual button the HUD's jump button holds
inline constexpr std::string_view kJumpButtonObject = "JumpButton";

}  // namespace hw::game::avatar_names

namespace hw::game::anim_params {

// The avatar's controller.
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kMagnitude = "magnitude";
inline constexpr std::string_view kJump = "Jump";
inline constexpr std::string_view kBlend = "Blend";
inline constexpr std::string_view kMouseX = "MouseX";
inline constexpr std::string_view kTurnAngle = "turnAngle";

// The monster's controller.
inline constexpr std::string_view kTurnLeft = "Turn Left";
inline constexpr std::string_view kTurnRight = "Turn Right";
inline constexpr std::string_view kSpeed = "Speed";
inline constexpr std::string_view kAngularSpeed = "AngularSpeed";
inline constexpr std::string_view kDirection = "Direction";

}  // namespace hw::game::anim_params
