#pragma once
// Look sensitivity and the two volume sliders.
//
// sensivitysettings loads the stored "Sens" into its slider when it starts and only then
// sets `initialized`, so the change event that loading fires does not write the key
// back; later moves write it and log "Set sens to <value>".
//
// musicvoume and Settings load their slider from the store (1 while absent) and then set
// their mixer parameter from the store as it is then (0 while absent). Loading the
// slider fires its change event only when the value differs from the slider's scene
// value; that event stores the value first, so the mixer then gets it.
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/slider.hpp"

namespace hw::game {

class sensivitysettings : public engine::Component {
 public:
  bool initialized = false;
  engine::Ref<engine::ui::Slider> mouseSensitivitySlider;

  void SetMouseSensitivity(float val);

  static void declare_methods(engine::MethodTable& t) {
    t.add("SetMouseSensitivity", &sensivitysettings::SetMouseSensitivity);
  }

 protected:
  void on_first_active() override;
};

class musicvoume : public engine::Component {
 public:
  engine::audio::MixerRef musicMixer;
  engine::Ref<engine::ui::Slider> volsSlider;

  void Changevolume(float volume);

  static void declare_methods(engine::MethodTable& t) { t.add("Changevolume", &musicvoume::Changevolume); }
  static constexpr const char* kMixerParameter = "music";

 protected:
  void on_first_active() override;
};

class Settings : public engine::Component {
 public:
  engine::audio::MixerRef mainMixer;
  engine::Ref<engine::ui::Slider> volSlider;

  void ChangeVol(float volume);

  static void declare_methods(engine::MethodTable& t) { t.add("ChangeVol", &Settings::ChangeVol); }
  static constexpr const char* kMixerParameter = "volume";

 protected:
  void on_first_active() override;
};

}  // namespace hw::game
