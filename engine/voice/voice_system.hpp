#pragma once
// VoiceSystem: the world's push-to-talk voice on the room service's voice channel.
//
// Sending: while the transmit switch is on and the client is in a room, the microphone's
// 20 ms frames are Opus-encoded and sent, unreliable and sequenced (RoomClient::send_voice).
// With the switch off the microphone is stopped: nothing is captured or sent.
// Receiving: each speaker of the room has its own jitter buffer and decoder; what comes out
// plays through the output at the speaker's avatar (the object with a VoiceSpeaker that the
// speaker owns), in 3D with distance attenuation, or flat when `settings().spatial` is off
// (a match setting). Per speaker the listener may mute (nothing plays; the speaking
// indicator still shows) and set a volume; both last as long as the world.
//
// Frame order: packets arrive while the network is serviced; due frames are decoded and
// played after the late step, when avatars have moved; the microphone is read and its
// frames sent with the outgoing streams.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world_system.hpp"
#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_output.hpp"
#include "engine/voice/voice_pipeline.hpp"
#include "net/room_client.hpp"
#include "net/room_listener.hpp"

namespace hw::engine {
class World;
class NetworkView;
}  // namespace hw::engine

namespace hw::engine::voice {

class VoiceSpeaker;

struct VoiceSettings {
  bool spatial = true;
  float min_distance = 2.0f;   // metres
  float max_distance = 40.0f;  // metres
  JitterSettings jitter;
  double speaking_hold_s = 0.3;  // the indicator stays on this long after the last voiced frame
};

class VoiceSystem : public WorldSystem, private net::RoomListener {
 public:
  explicit VoiceSystem(World& world);
  ~VoiceSystem() override;
  static VoiceSystem& of(World& world);  // added on first use

  VoiceSettings& settings() { return settings_; }

  void set_microphone(std::unique_ptr<Microphone> mic);
  Microphone* microphone() const { return mic_.get(); }
  void set_output(std::unique_ptr<VoiceOutput> out);
  VoiceOutput& output() { return *output_; }
  RecordingVoiceOutput* recorder() { return dynamic_cast<RecordingVoiceOutput*>(output_.get()); }

  // The recorder's transmit switch.
  void set_transmit(bool on);
  bool transmit() const { return transmitter_.on(); }
  std::uint64_t frames_sent() const { return transmitter_.frames_sent(); }

  // Whether `actor` is heard speaking now (the local actor: while its frames go out).
  bool speaking(int actor) const;
  void set_muted(int actor, bool muted);
  bool muted(int actor) const;
  void set_volume(int actor, float volume);  // 0..2, clamped
  float volume(int actor) const;
  // The jitter figures of one speaker (null before anything came from it).
  const JitterStats* stats(int actor) const;

  // Called for every frame played (seq, concealed): the mouth-to-ear bench's probe.
  std::function<void(int actor, std::uint16_t seq, bool concealed, double now_s)> on_played;

  // VoiceSpeaker registers itself.
  void add_speaker(VoiceSpeaker& s);

  // WorldSystem
  void frame_late(World&) override;
  void send(World&) override;

 private:
  void on_voice(const net::VoiceEvent& ev) override;
  void on_player_left(const net::PlayerInfo& p) override;
  void on_left_room() override;
  struct Remote {
    std::unique_ptr<VoiceReceiver> receiver;
    double last_voiced_s = -1e9;
  };
  struct Choice {
    bool muted = false;
    float volume = 1.0f;
  };
  VoicePlacement placement(int actor);
  double now() const;

  World& world_;
  VoiceSettings settings_;
  std::unique_ptr<Microphone> mic_;
  std::unique_ptr<VoiceOutput> output_;
  VoiceTransmitter transmitter_;
  double last_sent_s_ = -1e9;
  std::map<int, Remote> remotes_;
  std::map<int, Choice> choices_;
  std::vector<Ref<VoiceSpeaker>> speakers_;
  net::RoomClient* client_ = nullptr;
};

// The recorder: the component a scene holds to switch transmission. Switching it on turns on
// the world's microphone and sending; it goes off when the recorder goes (a match that
// ends stops the microphone).
class VoiceRecorder : public Component {
 public:
  void set_transmit_enabled(bool on);
  bool transmit_enabled() const;

 protected:
  void on_destroyed() override;
};

// On an avatar: its owner's voice plays from here.
class VoiceSpeaker : public Component {
 public:
  int owner_actor() const;

 protected:
  void on_first_active() override;
};

}  // namespace hw::engine::voice
