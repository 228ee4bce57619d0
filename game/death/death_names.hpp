#pragma once
// Names, tags, remote calls and log texts of death and revival. Scenes, templates and
// components use these constants only.
#include <string_view>

namespace hw::game::death_names {

// Scene objects and tags.
inline constexpr std::string_view kCanvasDie = "CanvasDie";     // the death panel
inline constexpr std::string_view kPostFxTag = "POSTFX";        // the post-effects object of death
inline constexpr std::string_view kBodyTemplate = "player5 1";  // what marks the place of death
inline constexpr std::string_view kBodyInstance = "player5 1(Clone)";
inline constexpr std::string_view kPlayerCanvas = "PlayerCanvas";  // the canvas inside the avatar
inline constexpr std::string_view kButtonReward = "ButtonReward";
inline constexpr std::string_view kButtonReward2 = "ButtonReward2";
inline constexpr std::string_view kClosePanelButton = "ClosePanelButton";
inline constexpr std::string_view kSpectateButton = "SpectateButton";
inline constexpr std::string_view kPreviousButton = "PreviousButton";
inline constexpr std::string_view kNextButton = "NextButton";
inline constexpr std::string_view kSpectatorCamera = "SpectatorCamera";

// Animator parameter of the panel's show animation.
inline constexpr std::string_view kIsDie = "isDie";

// Remote calls.
inline constexpr std::string_view kSpawnDel = "SpawnDel";
inline constexpr std::string_view kPlayerDieText = "PlayerDieText";
inline constexpr std::string_view kPlayerT = "PlayerT";

// Delayed steps.
inline constexpr std::string_view kSendNick = "SendNick";
inline constexpr std::string_view kDiePanel = "DiePanel";
inline constexpr std::string_view kDisableFX = "DisableFX";

// The death entry points the avatar template binds to its health's death notification.
inline constexpr std::string_view kDie = "die";
inline constexpr std::string_view kDropGun = "DropGun";
inline constexpr std::string_view kDropCamDie = "DropCamDie";
inline constexpr std::string_view kDropLightDie = "DropLightDie";

// Log texts.
inline constexpr std::string_view kNameLog = "THE NAME IS: ";
inline constexpr std::string_view kRandomLog = "Random: ";

// Health after a revival.
inline constexpr float kRevivedHealth = 100.0f;

}  // namespace hw::game::death_names
