#include "game/match/match_end.hpp"

#include <cstdio>

#include "engine/ai/agent.hpp"
#include "engine/ai/health.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/match/monster.hpp"

namespace hw::game {

using engine::GameObject;

void remove_creature(GameObject& creature) {
  engine::World& w = creature.world();
  auto* v = creature.get_component<engine::NetworkView>();
  engine::NetworkSystem* net = w.system<engine::NetworkSystem>();
  if (v && net && net->in_room() && v->view_id > 0 && !v->is_scene_view() && v->is_mine()) net->destroy(creature);
  else w.destroy(creature);
}

void grant_coins(engine::World& world, int coins) {
  auto& prefs = world.prefs();
  keys::set(prefs, keys::kCoinsFinal, keys::get(prefs, keys::kCoinsFinal) + coins);
  world.flush_prefs();
}

void MatchEnd::declare_methods(engine::MethodTable& t) {
  t.add("Win", &MatchEnd::Win);
  t.add("Lose", &MatchEnd::Lose);
}

void MatchEnd::on_first_active() {
  start_time_ = world().time().time();
  if (GameObject* p = winPanel.get()) p->set_active(false);
  if (GameObject* p = losePanel.get()) p->set_active(false);
}

bool MatchEnd::everyone_dead() const {
  int avatars = 0;
  for (GameObject* o : world().find_all_with_tag(tags::kPlayer)) {
    auto* r = o->get_component<engine::DamageReceiver>();
    if (!r) continue;
    ++avatars;
    if (!r->dead) return false;
  }
  return avatars > 0;
}

void MatchEnd::update() {
  if (ended_) return;
  if (gameplayCanvas* c = gameplayCanvas::instance(world()); c && c->pagesFound >= c->pagesTotal) {
    Win();
    return;
  }
  double now = world().time().time();
  if (!everyone_dead()) {
    all_dead_since_ = -1;
    return;
  }
  if (all_dead_since_ < 0) all_dead_since_ = now;
  if (now - all_dead_since_ >= loss_delay_s) Lose();
}

void MatchEnd::Win() { finish(true); }
void MatchEnd::Lose() { finish(false); }

void MatchEnd::finish(bool won) {
  if (ended_) return;
  ended_ = true;
  won_ = won;
  end_time_ = world().time().time();
  gameplayCanvas* counter = gameplayCanvas::instance(world());
  int pages = counter ? counter->pagesFound : 0;
  int total = counter ? counter->pagesTotal : 0;

  if (won) {
    // The hunt is over for good: nothing is left to chase anyone on the end screen.
    for (engine::AiAgent* a : world().find_objects_of_type<engine::AiAgent>()) remove_creature(a->game_object());
    for (const Call& c : on_win)
      if (engine::Component* t = c.target.get()) t->call_method(c.method);
  }

  // The pages paid their finder already; the win pays everyone now.
  if (won) grant_coins(world(), coins_for_win);
  granted_ = (counter ? counter->pagesFoundHere : 0) * coins_per_page + (won ? coins_for_win : 0);

  if (GameObject* p = (won ? winPanel : losePanel).get()) p->set_active(true);
  else world().log().error(logcat::game, std::string("MatchEnd: no ") + (won ? "win" : "loss") + " panel");
  if (auto* t = pagesText.get()) t->set_text(std::to_string(pages) + "/" + std::to_string(total));
  int seconds = static_cast<int>(match_time_s());
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d", seconds / 60, seconds % 60);
  if (auto* t = timeText.get()) t->set_text(time);
  if (auto* t = coinsText.get()) t->set_text("+" + std::to_string(granted_));
  world().log().info(logcat::game, std::string(won ? "Match won" : "Match lost") + ": pages " + std::to_string(pages) +
                                       "/" + std::to_string(total) + ", coins +" + std::to_string(granted_));
}

}  // namespace hw::game
