#pragma once
// Loading screens. LoadScene (the match loading screen) asks the room service to load the
// match, so that in a room the master moves everybody, and shows the service's progress on
// a filled bar. LoadMenuScene (the return loading screen) does the same for the main menu
// after leaving the room: one player going back to the menu never moves the others. loadme uses the
// engine's own asynchronous load and also writes the percentage.
#include "engine/core/async_operation.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::game {

class ServiceLoadingScreen : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> LoadBar;

 protected:
  explicit ServiceLoadingScreen(int target) : target_(target) {}
  void on_first_active() override;

 private:
  engine::Routine run();
  int target_;
};

// Loads the match (build index 2).
class LoadScene : public ServiceLoadingScreen {
 public:
  LoadScene();
};

// Loads the main menu (build index 0).
class LoadMenuScene : public ServiceLoadingScreen {
 public:
  LoadMenuScene();
};

class loadme : public engine::Component {
 public:
  std::shared_ptr<engine::AsyncOperation> asyncOperation;
  engine::Ref<engine::ui::Text> BarTxt;
  engine::Ref<engine::ui::Image> LoadBar;

  // The percentage text for an engine progress: 0.9 (the end of loading) reads "100%".
  static std::string percent_text(float progress);

 protected:
  void on_first_active() override;

 private:
  engine::Routine run();
};

}  // namespace hw::game
