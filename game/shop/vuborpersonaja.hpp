#pragma once
// vuborpersonaja: the character chooser. One character model is shown at a time, with
// left and right arrows and a select button that stores the choice under
// "CurrentCharacter". The arrows, button and marker are only shown or hidden where the
// steps below say so; their first look is the scene's.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

class vuborpersonaja : public engine::Component {
 public:
  std::int32_t i = 0;
  std::int32_t currentCharacter = 0;
  std::vector<engine::Ref<engine::GameObject>> AllCharacters;
  engine::Ref<engine::GameObject> ArrowToLeft;
  engine::Ref<engine::GameObject> ArrowToRight;
  // Shown while the character shown is not the stored choice.
  engine::Ref<engine::GameObject> ButtonSelectCharacter;
  // Shown while the character shown is the stored choice.
  engine::Ref<engine::GameObject> TextSelectCharacter;

  void ArrowRight();
  void ArrowLeft();
  void SelectCharacter();

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;

 private:
  int last() const { return static_cast<int>(AllCharacters.size()) - 1; }
  void show_model(int k, bool on);
  void show_choice_state();
};

}  // namespace hw::game
