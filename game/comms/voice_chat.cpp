#include "game/comms/voice_chat.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"

namespace hw::game {

void voiceChat::on_first_active() {
  if (auto* r = Recorder.get()) r->set_transmit_enabled(false);
  else world().log().error(logcat::game, "voiceChat on " + game_object().name() + ": Recorder is not set");
  if (!AnimButton)
    world().log().error(logcat::game, "voiceChat on " + game_object().name() + ": AnimButton is not set");
  pushToCall = false;
}

void voiceChat::_Call() { pushToCall = !pushToCall; }

void voiceChat::update() {
  if (auto* r = Recorder.get()) r->set_transmit_enabled(pushToCall);
  else if (!warned_) {
    warned_ = true;
    world().log().error(logcat::game, "voiceChat on " + game_object().name() + ": its Recorder is gone");
  }
  if (auto* a = AnimButton.get()) a->play(pushToCall ? "voicechat2" : "voicechat");
}

void SpeakingIndicator::on_first_active() {
  if (!playerPV)
    world().log().error(logcat::game, "SpeakingIndicator on " + game_object().name() + ": playerPV is not set");
  if (!marker)
    world().log().error(logcat::game, "SpeakingIndicator on " + game_object().name() + ": marker is not set");
  if (auto* m = marker.get()) m->set_active(false);
}

void SpeakingIndicator::late_update() {
  engine::GameObject* m = marker.get();
  engine::NetworkView* v = playerPV.get();
  if (!m || !v) return;
  auto* voice = world().system<engine::voice::VoiceSystem>();
  bool on = voice && voice->speaking(v->owner_actor());
  if (m->active_self() != on) m->set_active(on);
}

}  // namespace hw::game
