#include "game/match/match_end.hpp"

#include <gtest/gtest.h>

#include "engine/ai/health.hpp"
#include "engine/ai/perception.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

using engine::GameObject;

struct EndLevel {
  test::Phone phone;
  engine::World& w = phone.world();
  MatchEnd* end = nullptr;
  GameObject* win = nullptr;
  GameObject* lose = nullptr;
  std::vector<engine::DamageReceiver*> players;
  explicit EndLevel(int avatars) {
    w.build([&] {
      win = &w.create_object("WinPanel");
      lose = &w.create_object("LosePanel");
      end = &w.create_object("MatchEnd").add_component<MatchEnd>();
      end->winPanel = win->ref();
      end->losePanel = lose->ref();
      for (int i = 0; i < avatars; ++i) {
        auto& o = w.create_object("Avatar " + std::to_string(i));
        o.set_tag(std::string(tags::kPlayer));
        o.add_component<engine::Health>();
        players.push_back(&o.add_component<engine::DamageReceiver>());
      }
    });
    phone.frame();
  }
};

TEST(MatchEnd, EveryoneDeadLongEnoughIsALossAndARevivalInTimeIsNot) {
  EndLevel l(2);
  EXPECT_FALSE(l.win->active_self());
  EXPECT_FALSE(l.lose->active_self());
  l.players[0]->damage(100);
  l.phone.run(20);
  EXPECT_FALSE(l.end->ended()) << "one of two dead is no loss";
  l.players[1]->damage(100);
  l.phone.run(10);
  // Revived (the death panel clears the flag) before the delay ran out.
  l.players[1]->dead = false;
  l.phone.run(10);
  EXPECT_FALSE(l.end->ended());
  l.players[1]->dead = true;
  l.phone.run(l.end->loss_delay_s + 0.5);
  EXPECT_TRUE(l.end->ended());
  EXPECT_FALSE(l.end->won());
  EXPECT_TRUE(l.lose->active_self());
  EXPECT_FALSE(l.win->active_self());
  EXPECT_EQ(keys::get(l.w.prefs(), keys::kCoinsFinal), 0) << "a loss pays no win";
  l.end->Win();
  EXPECT_FALSE(l.end->won()) << "a match ends once";
}

TEST(MatchEnd, AWinPaysOnceAndShowsTheWinScreen) {
  EndLevel l(1);
  keys::set(l.w.prefs(), keys::kCoinsFinal, 20);
  l.end->Win();
  l.end->Win();
  EXPECT_TRUE(l.win->active_self());
  EXPECT_EQ(keys::get(l.w.prefs(), keys::kCoinsFinal), 20 + economy::kCoinsForMatchWon);
  EXPECT_EQ(l.end->coins_granted(), economy::kCoinsForMatchWon) << "no page was found here";
}

}  // namespace
}  // namespace hw::game
