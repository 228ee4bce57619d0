#include "game/match/match_end.hpp"

#include <gtest/gtest.h>

#include "engine/ai/health.hpp"
#include "engine/ai/perception.hpp"
#include "engine/core/methods.hpp"
#include "engine/network/network_view.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/match/match_names.hpp"
#include "game/match/monster.hpp"
#include "game/match/weeper.hpp"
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

// Stands for the death panel of the avatar: its "die" is what a death calls.
struct DeathStep : engine::Component {
  int died = 0;
  void die() { ++died; }
  static void declare_methods(engine::MethodTable& t) { t.add("die", &DeathStep::die); }
};

TEST(MatchAvatarKit, EquipsEveryAvatarAndTheLocalOneForTheMatch) {
  test::Phone phone;
  engine::World& w = phone.world();
  GameObject* avatar = nullptr;
  DeathStep* step = nullptr;
  w.build([&] {
    w.create_object("MatchAvatarKit").add_component<MatchAvatarKit>();
    avatar = &w.create_object("PlayerController(Clone)");
    avatar->set_tag(std::string(tags::kPlayer));
    avatar->add_component<engine::NetworkView>();
    step = &avatar->add_component<DeathStep>();
  });
  phone.frames(2);
  auto* receiver = avatar->get_component<engine::DamageReceiver>();
  ASSERT_NE(receiver, nullptr);
  EXPECT_NE(avatar->get_component<engine::AiTarget>(), nullptr);
  EXPECT_NE(avatar->get_component<player>(), nullptr) << "the local avatar reports pages and sight";
  for (auto name : {match_names::kFpsPlayer, match_names::kPlayer1, match_names::kPlayer2})
    EXPECT_NE(avatar->transform().find(name), nullptr) << name;
  EXPECT_EQ(avatar->get_component<engine::NetworkView>()->observed.size(), 2u) << "health and death are streamed";
  receiver->damage(60);
  receiver->damage(60);
  EXPECT_EQ(step->died, 1) << "the death notification reaches the avatar's die";
  phone.frames(2);
  EXPECT_EQ(avatar->get_components<engine::DamageReceiver>().size(), 1u) << "equipped once";
}

}  // namespace
}  // namespace hw::game
