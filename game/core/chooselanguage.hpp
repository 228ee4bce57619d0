#pragma once
// The language window of the first start. While "ChooseLanguage" is absent it opens by
// itself one second after the menu starts; closing it stores the flag, so it never opens
// by itself again. The splash transition plays alongside when enableSplash is set.
#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::game {

class chooselanguage : public engine::Component {
 public:
  engine::Ref<engine::anim::Animator> brushAnimator;  // the splash transition, from the scene
  bool enableSplash = true;
  engine::Ref<engine::anim::Animator> mWindowAnimator;  // taken from its own object when it starts

  void ModalWindowIn();
  void ModalWindowOut();

  static void declare_methods(engine::MethodTable& t) {
    t.add("ModalWindowIn", &chooselanguage::ModalWindowIn);
    t.add("ModalWindowOut", &chooselanguage::ModalWindowOut);
  }

  static constexpr const char* kWindowIn = "Modal Window In";
  static constexpr const char* kWindowOut = "Modal Window Out";
  static constexpr const char* kSplashOut = "Transition Out";
  static constexpr const char* kSplashIn = "Transition In";

 protected:
  void on_first_active() override;

 private:
  void play_splash(const char* state);
};

}  // namespace hw::game
