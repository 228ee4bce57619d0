#pragma once
// Shows the one of four variants of a control that belongs to the stored language, every
// frame. A code other than the four leaves all four as they are.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

// Activates exactly one of the four variants for a language index (0 Ru, 1 Eng, 2 Por,
// 3 Ukr); variants not set are skipped. Shared with the quality control of the settings.
void show_language_variant(int language_index, engine::GameObject* ru, engine::GameObject* eu, engine::GameObject* por,
                           engine::GameObject* ukr);

class Filtringbutton : public engine::Component {
 public:
  std::string language;
  engine::Ref<engine::GameObject> dropEu;   // English
  engine::Ref<engine::GameObject> dropRu;   // Russian
  engine::Ref<engine::GameObject> dropPor;  // Portuguese
  engine::Ref<engine::GameObject> dropUkr;  // Ukrainian

 protected:
  // Also picks the variant when created: the first frame of a scene or of an opened panel
  // is drawn before its first frame step.
  void on_created() override { update(); }
  void on_first_active() override;
  void update() override;
};

}  // namespace hw::game
