#pragma once
// Names, tags, animator parameters and remote calls of the horror match. Scenes,
// templates and components use these constants only.
#include <string_view>

namespace hw::game::match_names {

// Tags.
inline constexpr std::string_view kLostPageTag = "lostPage";
inline constexpr std::string_view kZombieTag = "Zombie";
inline constexpr std::string_view kPaintingTag = "Mission3";

// Object names.
inline constexpr std::string_view kEyes = "eyes";
inline constexpr std::string_view kPlayer1 = "player1";
inline constexpr std::string_view kPlayer2 = "player2";
inline constexpr std::string_view kFpsPlayer = "_FPSPlayer";
inline constexpr std::string_view kWeeperTemplate = "Weeper";
inline constexpr std::string_view kWeeperInstance = "Weeper(Clone)";
inline constexpr std::string_view kZombieTemplate = "Zombie";

// Animator parameters.
inline constexpr std::string_view kVelocity = "velocity";
inline constexpr std::string_view kDead = "dead";
inline constexpr std::string_view kIsFun = "isFun";

// Remote calls.
inline constexpr std::string_view kDropCall = "Drop";
inline constexpr std::string_view kPlayAnimCall = "playAnim";
inline constexpr std::string_view kPageFoundCall = "PageFound";
inline constexpr std::string_view kMatchWonCall = "MatchWon";

// The point the trap zone sends players to.
inline constexpr float kTrapX = 65.0f, kTrapY = -18.0f, kTrapZ = -167.0f;

}  // namespace hw::game::match_names
