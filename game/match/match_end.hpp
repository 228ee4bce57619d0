#pragma once
// MatchEnd: how a match ends. Every client decides on its own, from state the room
// already shares, so every screen ends alike:
//   - a win when the page counter reaches its total (pages are counted through the
//     room): the monsters are removed (the master takes its networked ones out of the
//     room), and the "You escaped" screen shows the pages and the time;
//   - a loss when every avatar in the match has been dead for `loss_delay_s` without
//     a revival (the death panel's revival stays possible meanwhile).
// Coins follow docs/economy.md and are stored at once under "coinsFinal" (the menu's
// balance reloads the stored value): each page pays its finder when it is found (the page
// counter does that), and a win pays every player in the room `coins_for_win`. The end
// screen shows what this match brought this player.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "game/shop/economy.hpp"

namespace hw::engine {
class MethodTable;
class World;
}  // namespace hw::engine

namespace hw::game {

class MatchEnd : public engine::Component {
 public:
  engine::Ref<engine::GameObject> winPanel;
  engine::Ref<engine::GameObject> losePanel;
  engine::Ref<engine::ui::Text> pagesText;      // "4/4"
  engine::Ref<engine::ui::Text> timeText;       // "3:07"
  engine::Ref<engine::ui::Text> coinsText;      // "+600"
  int coins_per_page = economy::kCoinsPerPage;  // what the end screen counts per page found here
  int coins_for_win = economy::kCoinsForMatchWon;
  float loss_delay_s = 30.0f;  // the level's setting (match.json "loss_delay_s")
  // Called by name on a win (the level binds, e.g., the lamps' "DayOff").
  struct Call {
    engine::Ref<engine::Component> target;
    std::string method;
  };
  std::vector<Call> on_win;

  bool ended() const { return ended_; }
  bool won() const { return won_; }
  int coins_granted() const { return granted_; }
  double match_time_s() const { return end_time_ - start_time_; }

  void Win();
  void Lose();
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
  void update() override;

 private:
  void finish(bool won);
  bool everyone_dead() const;
  bool ended_ = false;
  bool won_ = false;
  int granted_ = 0;
  double start_time_ = 0;
  double end_time_ = 0;
  double all_dead_since_ = -1;
};

// Adds to the stored coin balance and writes the store at once.
void grant_coins(engine::World& world, int coins);

// Removes an AI creature: the owner takes it out of the room, anyone else removes its copy.
void remove_creature(engine::GameObject& creature);

}  // namespace hw::game
