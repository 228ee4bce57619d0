#include "engine/voice/voice_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"

namespace hw::engine::voice {

VoiceSystem::VoiceSystem(World& world) : world_(world), output_(std::make_unique<RecordingVoiceOutput>()) {
  client_ = &NetworkSystem::of(world).client();
  client_->add_listener(this);
}

VoiceSystem::~VoiceSystem() {
  // The network system sits in an earlier slot and so outlives this one.
  if (client_) client_->remove_listener(this);
}

VoiceSystem& VoiceSystem::of(World& world) {
  if (auto* s = world.system<VoiceSystem>()) return *s;
  return world.add_system<VoiceSystem>(world);
}

double VoiceSystem::now() const { return world_.time().unscaled_time(); }

void VoiceSystem::set_microphone(std::unique_ptr<Microphone> mic) {
  transmitter_.set_microphone(mic.get());
  mic_ = std::move(mic);
}

void VoiceSystem::set_output(std::unique_ptr<VoiceOutput> out) {
  if (out) output_ = std::move(out);
}

void VoiceSystem::set_transmit(bool on) {
  if (on == transmitter_.on()) return;
  if (!transmitter_.set_on(on, now()) && on)
    world_.log().warning(logcat::audio, mic_ ? "voice: the microphone would not start" : "voice: no microphone");
}

bool VoiceSystem::speaking(int actor) const {
  if (actor != 0 && actor == client_->actor_number())
    return transmitter_.on() && now() - last_sent_s_ <= settings_.speaking_hold_s;
  auto it = remotes_.find(actor);
  return it != remotes_.end() && now() - it->second.last_voiced_s <= settings_.speaking_hold_s;
}

void VoiceSystem::set_muted(int actor, bool m) {
  Choice& c = choices_[actor];
  if (m && !c.muted) output_->stop(actor);
  c.muted = m;
}

bool VoiceSystem::muted(int actor) const {
  auto it = choices_.find(actor);
  return it != choices_.end() && it->second.muted;
}

void VoiceSystem::set_volume(int actor, float v) { choices_[actor].volume = std::clamp(v, 0.0f, 2.0f); }

float VoiceSystem::volume(int actor) const {
  auto it = choices_.find(actor);
  return it == choices_.end() ? 1.0f : it->second.volume;
}

const JitterStats* VoiceSystem::stats(int actor) const {
  auto it = remotes_.find(actor);
  return it == remotes_.end() ? nullptr : &it->second.receiver->stats();
}

void VoiceSystem::add_speaker(VoiceSpeaker& s) {
  std::erase_if(speakers_, [](const Ref<VoiceSpeaker>& r) { return !r; });
  speakers_.push_back(s.ref<VoiceSpeaker>());
}

void VoiceSystem::on_voice(const net::VoiceEvent& ev) {
  // Only players of the room speak; the server stamps the sender, so this holds unless a
  // frame crossed the player's leaving.
  if (ev.sender == client_->actor_number() || !client_->find_player(ev.sender)) return;
  Remote& r = remotes_[ev.sender];
  if (!r.receiver) r.receiver = std::make_unique<VoiceReceiver>(settings_.jitter);
  r.receiver->push(now(), ev.seq, ev.frame);
  // A frame arriving is the speaker talking, whatever the playout makes of it this frame.
  r.last_voiced_s = now();
}

void VoiceSystem::on_player_left(const net::PlayerInfo& p) {
  if (remotes_.erase(p.actor)) output_->stop(p.actor);
}

void VoiceSystem::on_left_room() {
  for (auto& [actor, r] : remotes_) output_->stop(actor);
  remotes_.clear();
  set_transmit(false);
}

VoicePlacement VoiceSystem::placement(int actor) {
  VoicePlacement p;
  p.volume = volume(actor);
  p.min_distance = settings_.min_distance;
  p.max_distance = settings_.max_distance;
  p.spatial = false;
  if (!settings_.spatial) return p;
  for (const Ref<VoiceSpeaker>& s : speakers_)
    if (VoiceSpeaker* sp = s.get(); sp && sp->owner_actor() == actor && sp->game_object().active_in_hierarchy()) {
      p.position = sp->game_object().transform().position();
      p.spatial = true;
      break;
    }
  return p;
}

void VoiceSystem::frame_late(World&) {
  double t = now();
  for (auto& [actor, r] : remotes_) {
    bool muted_now = muted(actor);
    VoicePlacement where = placement(actor);
    bool played = false;
    int who = actor;
    r.receiver->pump(t, [&](std::uint16_t seq, std::span<const std::int16_t> pcm, bool concealed) {
      if (!concealed) r.last_voiced_s = t;
      if (!muted_now) output_->play(who, pcm, where);
      played = true;
      if (on_played) on_played(who, seq, concealed, t);
    });
    if (r.receiver->playing() && !played && !muted_now) output_->place(actor, where);
  }
}

void VoiceSystem::send(World&) {
  if (!transmitter_.on()) return;
  double t = now();
  bool in_room = client_->in_room();
  transmitter_.pump(t, [&](std::uint16_t seq, std::span<const std::uint8_t> packet, double) {
    // Outside a room the frames go nowhere: the switch is on but nobody listens.
    if (in_room && client_->send_voice(seq, packet)) last_sent_s_ = t;
  });
}

void VoiceRecorder::set_transmit_enabled(bool on) { VoiceSystem::of(world()).set_transmit(on); }

bool VoiceRecorder::transmit_enabled() const { return VoiceSystem::of(world()).transmit(); }

void VoiceRecorder::on_destroyed() {
  if (auto* v = world().system<VoiceSystem>()) v->set_transmit(false);
}

int VoiceSpeaker::owner_actor() const {
  const auto* v = game_object().get_component<NetworkView>();
  return v ? v->owner_actor() : 0;
}

void VoiceSpeaker::on_first_active() { VoiceSystem::of(world()).add_speaker(*this); }

}  // namespace hw::engine::voice
