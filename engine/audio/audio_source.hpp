#pragma once
// AudioSource: plays clips at its object's position. play() (re)starts `clip`;
// play_one_shot() adds a voice that does not stop what plays; a non-looping clip stops by
// itself after its length divided by the pitch. AudioListener: where the ears are (the
// first enabled one counts).
#include <string>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace hw::engine {
class World;
}

namespace hw::engine::audio {

class AudioSource : public Component {
 public:
  ClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool play_on_awake = true;
  bool mute = false;
  float spatial_blend = 0.0f;
  MixerRef output_mixer;  // optional routing
  std::string output_group;

  void play();
  void stop();
  void pause();
  void unpause();
  void play_one_shot(const ClipRef& c, float volume_scale = 1.0f);
  bool is_playing() const { return playing_; }
  // Seconds into the clip.
  float time_s() const { return time_s_; }

  // Plays a clip at a point, from a temporary object that goes when the clip ends.
  static void play_clip_at_point(World& world, const ClipRef& clip, const Vec3& position, float volume = 1.0f);

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void update() override;

 private:
  friend class AudioSystem;
  Voice make_voice(const ClipRef& c, float vol) const;
  bool playing_ = false;
  bool paused_ = false;
  float time_s_ = 0;
};

class AudioListener : public Component {
 protected:
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace hw::engine::audio
