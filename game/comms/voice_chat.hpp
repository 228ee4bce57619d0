#pragma once
// Push-to-talk and who is talking.
//
// voiceChat            the voice button's switch: one tap turns the microphone on, the next
//                      off. Every frame it sets the recorder's transmit switch and plays the
//                      button's state: "voicechat" off (grey), "voicechat2" on (green).
//                      Transmission always starts off in a match.
// SpeakingIndicator    on an avatar: shows its marker above the name tag while the avatar's
//                      owner is heard speaking (this client's own avatar: while its voice
//                      goes out).
#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_view.hpp"
#include "engine/voice/voice_system.hpp"

namespace hw::game {

class voiceChat : public engine::Component {
 public:
  engine::Ref<engine::voice::VoiceRecorder> Recorder;
  bool pushToCall = false;
  engine::Ref<engine::anim::Animator> AnimButton;

  // Bound to the voice button.
  void _Call();

  static void declare_methods(engine::MethodTable& t) { t.add("_Call", &voiceChat::_Call); }

 protected:
  void on_first_active() override;
  void update() override;

 private:
  bool warned_ = false;
};

class SpeakingIndicator : public engine::Component {
 public:
  engine::Ref<engine::NetworkView> playerPV;
  engine::Ref<engine::GameObject> marker;  // shown while speaking

 protected:
  void on_first_active() override;
  void late_update() override;
};

}  // namespace hw::game
