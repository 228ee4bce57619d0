#pragma once
// SettingsReadout: what the settings panel shows as current, so a player sees what a
// button did: the quality level and the shadow mode the engine runs at now, the stored
// region, and each slider's value (volumes in percent). Read every frame while the panel
// is open; it stores nothing.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/slider.hpp"

namespace hw::game {

class SettingsReadout : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> quality;
  engine::Ref<engine::ui::Text> shadows;
  engine::Ref<engine::ui::Text> region;
  engine::Ref<engine::ui::Slider> sensitivity_slider;
  engine::Ref<engine::ui::Text> sensitivity;
  engine::Ref<engine::ui::Slider> music_slider;
  engine::Ref<engine::ui::Text> music;
  engine::Ref<engine::ui::Slider> volume_slider;
  engine::Ref<engine::ui::Text> volume;

  // The quality level's name by language index (0 Ru, 1 Eng, 2 Por, 3 Ukr).
  static const char* quality_name(int level, int language_index);

 protected:
  void update() override;
};

}  // namespace hw::game
