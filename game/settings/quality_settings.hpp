#pragma once
// Graphics quality and shadows.
//
// setquality re-applies the stored "QualityS" every frame (0, 1 or 2; any other value
// leaves the engine's level alone) and shows the language variant of the quality control.
// Its buttons set their level at once and store the button's int argument, not the
// level: from the next frame on the stored value is what applies.
//
// shadowsSettings applies the stored "SettingShadow" once when it starts (0 off, 1 all,
// anything else untouched); its buttons store and apply at once.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

class setquality : public engine::Component {
 public:
  std::string language;
  engine::Ref<engine::GameObject> dropEu;
  engine::Ref<engine::GameObject> dropRu;
  engine::Ref<engine::GameObject> dropPor;
  engine::Ref<engine::GameObject> dropUkr;

  void Low(int Quality);
  void Medium(int Quality);
  void High(int Quality);

  static void declare_methods(engine::MethodTable& t) {
    t.add("Low", &setquality::Low);
    t.add("Medium", &setquality::Medium);
    t.add("High", &setquality::High);
  }

 protected:
  void on_first_active() override;
  void update() override;
};

class shadowsSettings : public engine::Component {
 public:
  void SettingsEnable();
  void SettingsDisable();

  static void declare_methods(engine::MethodTable& t) {
    t.add("SettingsEnable", &shadowsSettings::SettingsEnable);
    t.add("SettingsDisable", &shadowsSettings::SettingsDisable);
  }

 protected:
  void on_first_active() override;
};

}  // namespace hw::game
