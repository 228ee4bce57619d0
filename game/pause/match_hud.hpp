#pragma once
// The match's own controls, on the canvas "MatchHUD" drawn over the avatar's touch
// controls (so its buttons take the taps, not the look panel under them):
//
//   "HudButtons"         the top-right row (fixedposition lays it out again after start):
//                        "PauseButton", "OpenSettings" (opens the pause menu on its settings
//                        page), "HelpButton"
//   "HelpOverlay"        questionon's overlay (faded by its canvas group): how to play, and
//                        "HelpCloseButton" where "HelpButton" was
//   "PausePanel"         paauseMenu's panel:
//     "PauseMenuPage"      "ResumeButton", "PauseSettingsButton", "PauseLeaveButton", and the
//                          empty container "PauseVoiceList" (right column) for the
//                          per-player voice controls
//     "PauseStats"         who is playing (the own nickname)
//     "PauseSettingsPage"  the settings panel ("SettingsPanel") and its "CloseSettings";
//                          Escape goes back to "PauseMenuPage"
//   "PauseMenu", "HelpMenu"  the objects of paauseMenu and questionon
//
// The room chat's buttons (built before) are the menus' chat buttons, and the chat hides
// the pause button while it is open.
namespace hw::engine {
class World;
}

namespace hw::game {

class paauseMenu;

namespace pause_hud {
inline constexpr const char* kCanvas = "MatchHUD";
inline constexpr const char* kPauseMenu = "PauseMenu";
inline constexpr const char* kPausePanel = "PausePanel";
inline constexpr const char* kVoiceList = "PauseVoiceList";
}  // namespace pause_hud

paauseMenu& build_match_hud(engine::World& world);

}  // namespace hw::game
