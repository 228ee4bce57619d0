#pragma once
// The world's audio: the back end, the mixers, and the per-frame hand-over of source and
// listener positions. Added on first use; a headless world records (RecordingBackend),
// the windowed client calls set_backend with its device back end before the first frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/world_system.hpp"

namespace hw::engine {
class World;
}

namespace hw::engine::audio {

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

  void frame_late(World& world) override;

 private:
  friend class AudioMixer;
  World* world_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::weak_ptr<AudioMixer>> mixers_;
};

}  // namespace hw::engine::audio
