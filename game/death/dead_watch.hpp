#pragma once
// DeadSpectator: watching a living player while this player is dead.
//
// A dead player keeps moving (nothing stops the controller), so watching is a choice: while
// the local avatar is dead the "Spectate" button shows; a press puts the view behind a
// living player's eyes (their copy's head, looking where they aim), "Previous" and "Next"
// go through the living players in the order they joined, and a second press of "Spectate"
// or a revival gives the player their own view back. Buttons rather than taps on the
// world, so no tap meant for watching reaches the rays that pick items up or hide.
//
// "Spectate" shows only while there is someone living to watch: with every other player
// dead too, a button that does nothing would only puzzle. Once the match is over (won, or
// lost with everyone dead), the end screen is the only thing to press: this HUD and the
// death panel go away.
//
// The spectator camera draws over the avatar's own (a higher depth) and is not tagged as
// the main camera, so every ray that starts at the player's camera still starts there.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::engine {
class GameObject;
class MethodTable;
}  // namespace hw::engine

namespace hw::game {

class DeadSpectator : public engine::Component {
 public:
  engine::Ref<engine::GameObject> spectateButton;
  engine::Ref<engine::GameObject> previousButton;
  engine::Ref<engine::GameObject> nextButton;
  engine::Ref<engine::GameObject> camera;      // the spectator camera, off until watching
  engine::Ref<engine::ui::Text> watching;      // the watched player's name, shown while watching
  engine::Ref<engine::ui::Canvas> deathPanel;  // "CanvasDie", put away with this HUD when the match ends

  void Spectate();
  void Previous();
  void Next();
  static void declare_methods(engine::MethodTable& t);

  bool spectating() const { return static_cast<bool>(target_); }
  engine::GameObject* target() const { return target_.get(); }

 protected:
  void on_first_active() override;
  void update() override;
  void late_update() override;

 private:
  bool local_dead() const;
  bool match_over() const;
  std::vector<engine::GameObject*> living_others() const;
  void step(int by);
  void stop();
  void show_buttons();
  // Behind a player's eyes their own name tag hung in the middle of the view: it is off
  // while they are watched.
  void hide_tag_of(engine::GameObject* watched);
  engine::Ref<engine::GameObject> target_;
  engine::Ref<engine::GameObject> hidden_tag_;
};

}  // namespace hw::game
