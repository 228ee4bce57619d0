#pragma once
// The world's audio: the back end, the mixers, and the per-frame hand-over of source and
// listener positions. Added on first use; a headless world records (RecordingBackend),
// the windowed client calls set_backend with its device back end before the first frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world_system.hpp"

namespace hw::engine {
class World;
}

namespace hw::engine::audio {

class AudioSource;
class AudioListener;
class ReverbZone;

class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  static AudioSystem& of(World& world);

  AudioBackend& backend() { return *backend_; }
  void set_backend(std::unique_ptr<AudioBackend> b);
  // The recorder when the headless back end is in place, else nullptr.
  RecordingBackend* recorder() { return dynamic_cast<RecordingBackend*>(backend_.get()); }

  // A mixer with its groups and exposed parameters (at their start values, which reach
  // the back end at once).
  MixerRef create_mixer(std::string name, std::vector<std::string> groups, std::map<std::string, float> exposed);
  // Sources routed to no mixer play through this one's master group (the game's overall
  // volume); none by default. Held weakly.
  void set_default_mixer(const MixerRef& mixer) { default_mixer_ = mixer; }
  // The gain through `mixer`'s `group`, or through the default mixer's master without one.
  float mix_gain(const AudioMixer* mixer, std::string_view group) const;

  // A flat one-shot through the default mixer, not placed in the world (interface sounds).
  void play_flat(const ClipRef& clip, float volume = 1.0f);
  // The reverb preset the listener is in now ("" outdoors); see ReverbZone.
  const std::string& environment() const { return environment_; }
  // What plays now: one line per playing source ("wind loop"), for diagnostics.
  std::vector<std::string> playing_sources() const;

  void frame_late(World& world) override;

  // The sources, listeners and zones that are enabled on active objects, kept by their own
  // enable and disable steps: every frame hands them over, and a walk over every object and
  // component of the world for them cost more than the rest of an avatar's frame.
  void enlist(AudioSource& s);
  void delist(AudioSource& s);
  void enlist(AudioListener& l);
  void delist(AudioListener& l);
  void enlist(ReverbZone& z);
  void delist(ReverbZone& z);

 private:
  friend class AudioMixer;
  World* world_;
  std::unique_ptr<AudioBackend> backend_;
  // A mixer parameter changed: playing sources hear it at once.
  void refresh_sources();
  std::vector<std::weak_ptr<AudioMixer>> mixers_;
  std::weak_ptr<AudioMixer> default_mixer_;
  std::string environment_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  std::vector<Ref<ReverbZone>> zones_;
};

}  // namespace hw::engine::audio
