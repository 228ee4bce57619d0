#pragma once
// Region, post-effects, the settings panel switch and the frame-rate lock.
//
// setregion stores a region code; the lobby reads it the next time it is created.
// enbsettings stores or deletes the post-effects flag; enbturn and enbturnplayer apply it
// once when they start, so a change reaches objects made after it (the next scene).
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

class setregion : public engine::Component {
 public:
  void Europe();
  void Russia();
  void USA();
  void ASIA();

  static void declare_methods(engine::MethodTable& t) {
    t.add("Europe", &setregion::Europe);
    t.add("Russia", &setregion::Russia);
    t.add("USA", &setregion::USA);
    t.add("ASIA", &setregion::ASIA);
  }
};

class enbsettings : public engine::Component {
 public:
  void OnEnb();
  void OffEnb();

  static void declare_methods(engine::MethodTable& t) {
    t.add("OnEnb", &enbsettings::OnEnb);
    t.add("OffEnb", &enbsettings::OffEnb);
  }
};

class enbturn : public engine::Component {
 public:
  engine::Ref<engine::GameObject> enb;  // the post-effects object

 protected:
  void on_first_active() override;
};

class enbturnplayer : public engine::Component {
 public:
  // The camera's post-processing layer: any component, enabled exactly while the flag is set.
  engine::Ref<engine::Component> volume;

 protected:
  void on_first_active() override;
};

class EnableSettings : public engine::Component {
 public:
  engine::Ref<engine::GameObject> SettingsPanel;
  engine::Ref<engine::GameObject> buttMenu;
  engine::Ref<engine::GameObject> IconMenu;

  void EnabledSettings();
  void DisabledSettings();

  static void declare_methods(engine::MethodTable& t) {
    t.add("EnabledSettings", &EnableSettings::EnabledSettings);
    t.add("DisabledSettings", &EnableSettings::DisabledSettings);
  }
};

// Vertical sync off and 60 frames per second: fpslock when it starts, FPSUnlock as soon
// as it is created.
inline constexpr int kLockedFrameRate = 60;

class fpslock : public engine::Component {
 protected:
  void on_first_active() override;
};

class FPSUnlock : public engine::Component {
 protected:
  void on_created() override;
};

}  // namespace hw::game
