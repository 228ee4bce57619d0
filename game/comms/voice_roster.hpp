#pragma once
// Per-player voice choices: mute and volume of each other player, in the room's player list
// (lobby) and in the match's pause menu.
//
// VoicePlayerRow   one player's controls: a mute toggle (its caption says what a tap will
//                  do) and a volume slider (0 to 2, 1 as heard), plus a marker shown while
//                  the player is heard speaking. The choices live in the world's voice
//                  system, so what is set in the lobby holds in the match. A row for the
//                  local player hides its controls: there is nobody to mute.
// VoiceRoster      keeps one row per other player of the room under `list`, made and
//                  removed as players come and go.
//
// Row layout (children, by name): "VoiceName" (label), "VoiceMuteButton" with the captions
// "MuteCaption" and "UnmuteCaption", "VoiceVolume" (slider), "VoiceSpeaking" (marker).
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/slider.hpp"

namespace hw::game {

class VoicePlayerRow : public engine::Component {
 public:
  int actor = 0;
  engine::Ref<engine::GameObject> muteButton;
  engine::Ref<engine::GameObject> muteCaption;    // shown while not muted: a tap mutes
  engine::Ref<engine::GameObject> unmuteCaption;  // shown while muted
  engine::Ref<engine::ui::Slider> volumeSlider;
  engine::Ref<engine::GameObject> speakingMarker;

  void ToggleMute();
  void OnVolumeChanged(float volume);

  static void declare_methods(engine::MethodTable& t) {
    t.add("ToggleMute", &VoicePlayerRow::ToggleMute);
    t.add("OnVolumeChanged", &VoicePlayerRow::OnVolumeChanged);
  }

 protected:
  void late_update() override;

 private:
  int shown_for_ = -1;
};

// Adds the controls to `row` (a rectangle at least 380 x 60 pixels); `name_label` may be
// null when the row already shows the name (the lobby's list).
VoicePlayerRow& add_voice_controls(engine::GameObject& row, bool with_name_label);

class VoiceRoster : public engine::Component {
 public:
  engine::Ref<engine::GameObject> list;
  // Or where to find it when the match starts: a root object's name, then the path of
  // children ("MatchHUD/PausePanel/PauseMenuPage/PauseVoiceList"); inactive ones count.
  std::string list_path;
  float row_height = 70;

 protected:
  void on_first_active() override;
  void update() override;

 private:
  std::vector<int> shown_;
  bool resolve();
};

}  // namespace hw::game
