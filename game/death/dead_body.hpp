#pragma once
// The body left at the place of death: the networked template "player5 1" (its instances
// are "player5 1(Clone)"), the generated humanoid of the player who died, in the clothes
// and character that player's avatar wore, lying in its "Die" pose. It takes no rays or
// contacts: it marks the place, nothing more.
#include "engine/core/component.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

// On the body's root: dresses the body's figure like the dead player's avatar (the avatar
// whose view has the same owner, the nearest when several do). Until that avatar is found
// and dressed, or when it never is, the figure keeps the first skin and character.
class DeadBodyLook : public engine::Component {
 public:
  int skin_shown = -1;  // -1: still the default look
  int character_shown = -1;

  // Looks for the dead player's avatar once more; true once the look is taken from it.
  bool take_look();

 protected:
  void on_first_active() override;
  void update() override;

 private:
  float waited_s_ = 0;
};

void register_death_templates(engine::World& world);

}  // namespace hw::game
