#pragma once
// Names the equipment components look up and the remote calls they send. Scenes and
// templates use these constants only.
#include <string_view>

namespace hw::game::equipment_names {

// The level's two carried items (scene objects with network views).
inline constexpr std::string_view kCameraDevice = "CameraDevice";
inline constexpr std::string_view kFlashlight = "flashlight";

// The avatar's own parts for the items (avatar template).
inline constexpr std::string_view kHoldPosition = "HoldPosition";            // under head
inline constexpr std::string_view kHoldPositionLight = "HoldPositionLight";  // under FlashlightRig
inline constexpr std::string_view kFlashlightRig = "FlashlightRig";          // eased after the look
inline constexpr std::string_view kCameraPos = "CameraPos";                  // owner's in-hand device
inline constexpr std::string_view kCameraPosLight = "CameraPosLight";        // owner's in-hand flashlight
inline constexpr std::string_view kCameraDeviceHand = "CameraDeviceHand";    // the tap-to-drop target
inline constexpr std::string_view kFlashlightHand = "flashlightHand";        // the tap-to-drop target
inline constexpr std::string_view kBeam = "Beam";                            // a flashlight's spot light

// The owner's night-vision HUD.
inline constexpr std::string_view kNightVisionButton = "NightVisionButton";
inline constexpr std::string_view kRecordMark = "RecordMark";

// WeaponPick's scene objects.
inline constexpr std::string_view kDestination = "Destination";
inline constexpr std::string_view kCameraRig = "CameraRig";
inline constexpr std::string_view kCameraoffTag = "Cameraoff";

// The local spot light lighttransform follows.
inline constexpr std::string_view kSpotPlayer2 = "Spot(player2)";

// Remote calls.
inline constexpr std::string_view kClaimWeapon = "ClaimWeapon";
inline constexpr std::string_view kClaimLight = "ClaimLight";
inline constexpr std::string_view kClaimWeapon3 = "ClaimWeapon3";
inline constexpr std::string_view kClaimLight3 = "ClaimLight3";
inline constexpr std::string_view kDrop = "Drop";
inline constexpr std::string_view kDropLight = "DropLight";
inline constexpr std::string_view kLight = "Light";

}  // namespace hw::game::equipment_names
