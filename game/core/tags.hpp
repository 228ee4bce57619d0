#pragma once
// Object tags and layer numbers the game looks up. Scenes and components use these names
// only, never literals, so a scene built with one spelling and searched with another
// cannot happen.
#include <cstdint>
#include <string_view>

namespace hw::game::tags {

inline constexpr std::string_view kPlayer = "Player";
// Items that can be picked up, and the dropped form of each.
inline constexpr std::string_view kCanGrab = "CanGrab";
inline constexpr std::string_view kDropGrab = "DropGrab";
inline constexpr std::string_view kCanLight = "CanLight";
inline constexpr std::string_view kDropLight = "DropLight";

}  // namespace hw::game::tags

namespace hw::game::layers {

inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;  // rays skip it unless they ask for it
inline constexpr int kLivingAvatar = 3;
inline constexpr int kWorkshopPreview = 8;
inline constexpr int kMenuModels = 9;  // the menu's turnable display models
inline constexpr int kPlayerChar = 12;
inline constexpr int kPlayerChar2 = 13;
inline constexpr int kDeadPlayers = 16;
inline constexpr int kPostEffectsOff = 18;

// What a camera in the match draws: everything but the dead avatars, which keep walking
// with their owners while they watch and must not be seen as lying figures that move.
// The body left where a player died stands for the dead.
inline constexpr std::uint32_t kMatchCameraMask = ~(1u << kDeadPlayers);
// The player's own eyes skip the avatars' body parts too (their own, and others' until a
// live avatar is seen).
inline constexpr std::uint32_t kPlayerEyesMask = kMatchCameraMask & ~((1u << kPlayerChar) | (1u << kPlayerChar2));

// Layers the game finds by name.
inline constexpr std::string_view kPlayerCharName = "PlayerChar";
inline constexpr std::string_view kPlayerChar2Name = "PlayerChar2";

}  // namespace hw::game::layers
