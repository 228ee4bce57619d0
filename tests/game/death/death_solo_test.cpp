// Death and revival in a solo match of the real scenes: the avatar template's death steps,
// the death panel and its video revival, the revival key's edge cases, and the loss.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "death_fixture.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "game/death/dead_watch.hpp"
#include "game/match/match_end.hpp"
#include "game/match/match_names.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using testing::SoloDeath;

float dist(Vec3 a, Vec3 b) { return glm::length(a - b); }
// Over the ground: a body put above it settles onto it.
float flat(Vec3 a, Vec3 b) { return glm::length(engine::Vec2(a.x - b.x, a.z - b.z)); }

TEST(DeathSolo, ADeathLeavesABodyShowsThePanelAfterTwoSecondsAndAFinishedVideoRevivesWhereItFell) {
  SoloDeath s;
  GameObject& me = s.me();
  ASSERT_NE(s.w.find(match_names::kWeeperInstance), nullptr) << s.log_text();
  EXPECT_EQ(testing::body_layers(me), testing::layers_of(layers::kLivingAvatar, layers::kPlayerChar));
  EXPECT_FALSE(testing::panel_shown(s.w));
  s.phone.run(3.5);
  GameObject* fx = find_post_effects(s.w);
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->active_self()) << "the death effects go off once the avatar has started";
  EXPECT_EQ(fx->layer(), layers::kPostEffectsOff);

  // The avatar's health notifies every death step of the template, the item drops included.
  std::set<std::string> bound;
  for (const engine::DeathCall& d : me.get_component<engine::DamageReceiver>()->death_calls)
    if (d.target) bound.insert(d.method);
  EXPECT_EQ(bound, (std::set<std::string>{"die", "DropGun", "DropCamDie", "DropLightDie"}));
  keys::set(s.w.prefs(), keys::kPickUpCamera, 1);
  keys::set(s.w.prefs(), keys::kPickUpLight, 1);

  const Vec3 fell = me.transform().position();
  s.kill();
  EXPECT_FALSE(keys::has(s.w.prefs(), keys::kPickUpCamera)) << "the held items are dropped on death";
  EXPECT_FALSE(keys::has(s.w.prefs(), keys::kPickUpLight));
  EXPECT_TRUE(testing::is_dead(me));
  EXPECT_TRUE(fx->active_self());
  int named = 0;
  for (const auto& l : s.phone.log().captured()) named += l.text.rfind("THE NAME IS: ", 0) == 0;
  EXPECT_EQ(named, 1);
  EXPECT_LT(dist(s.place_of_death(), fell), 1e-3f);
  s.phone.frames(3);
  EXPECT_EQ(s.w.find(match_names::kWeeperInstance), nullptr) << "the monster is removed";
  EXPECT_EQ(testing::body_layers(me), testing::layers_of(layers::kDeadPlayers, layers::kDeadPlayers));
  ASSERT_EQ(testing::bodies(s.w), 1);
  EXPECT_LT(dist(testing::body(s.w)->transform().position(), fell), 1e-3f) << "the body lies where it fell";
  s.phone.run(1.8);
  EXPECT_FALSE(testing::panel_shown(s.w)) << "not before two seconds";
  s.phone.run(0.3);
  EXPECT_TRUE(testing::panel_shown(s.w));
  EXPECT_TRUE(
      s.w.find(death_names::kCanvasDie)->get_component<engine::anim::Animator>()->get_bool(death_names::kIsDie));

  // The dead keep moving; the revival brings them back to where they fell.
  s.teleport(fell + Vec3(6, 0, 4));
  ASSERT_TRUE(testing::press(s.phone, death_names::kButtonReward));
  s.phone.frames(2);
  ASSERT_TRUE(s.videos.is_showing());
  EXPECT_TRUE(testing::is_dead(me)) << "showing is not yet the reward";
  s.videos.close(s.w, engine::ads::AdsSystem::of(s.w));  // closed early: no revival
  s.phone.run(0.5);
  EXPECT_TRUE(testing::is_dead(me));
  EXPECT_FALSE(keys::has(s.w.prefs(), keys::kVozrd));
  ASSERT_TRUE(testing::press(s.phone, death_names::kButtonReward));
  s.phone.frames(2);
  s.videos.finish(engine::ads::AdsSystem::of(s.w));
  s.phone.frames(3);
  EXPECT_FALSE(testing::is_dead(me));
  EXPECT_LT(dist(me.transform().position(), fell), 0.05f);
  EXPECT_EQ(me.get_component<engine::Health>()->current, 100.0f);
  EXPECT_EQ(testing::body_layers(me), testing::layers_of(layers::kLivingAvatar, layers::kPlayerChar));
  EXPECT_EQ(testing::bodies(s.w), 0) << "the body is removed";
  EXPECT_FALSE(testing::panel_shown(s.w));
  EXPECT_FALSE(fx->active_self());
  EXPECT_FALSE(keys::has(s.w.prefs(), keys::kVozrd));
  for (const char* line : {"Video loaded", "Video shown", "Video closed"})
    EXPECT_TRUE(s.phone.log().contains(line)) << line;

  // A revived player keeps a damage receiver and dies again.
  ASSERT_NE(me.get_component<engine::DamageReceiver>(), nullptr);
  s.kill();
  EXPECT_TRUE(testing::is_dead(me));
  s.phone.frames(3);
  EXPECT_EQ(testing::bodies(s.w), 1);
  EXPECT_EQ(testing::body_layers(me), testing::layers_of(layers::kDeadPlayers, layers::kDeadPlayers));
}

TEST(DeathSolo, ARequestWhileLivingRevivesAtOnceAndASecondOneWaitsForTheNextDeath) {
  SoloDeath s;
  GameObject& me = s.me();
  auto& prefs = s.w.prefs();
  keys::set(prefs, keys::kPosX, 2.0f);
  keys::set(prefs, keys::kPosY, 0.5f);
  keys::set(prefs, keys::kPosZ, -3.0f);
  keys::set(prefs, keys::kVozrd, 1);  // a lucky draw before any death
  s.phone.frames(3);
  EXPECT_LT(dist(me.transform().position(), Vec3(2, 0.5f, -3)), 0.1f) << "moved to the stored place at once";
  EXPECT_TRUE(s.panel().vozrd);
  EXPECT_FALSE(keys::has(prefs, keys::kVozrd));

  const Vec3 away(8, 0.5f, 8);
  s.teleport(away);
  keys::set(prefs, keys::kVozrd, 1);
  s.phone.run(1.0);
  EXPECT_LT(flat(me.transform().position(), away), 0.3f) << "a second revival waits for the next death";
  EXPECT_EQ(keys::get(prefs, keys::kVozrd), 1);

  s.kill();
  s.phone.frames(3);
  EXPECT_FALSE(testing::is_dead(me)) << "the pending request revives right after that death";
  EXPECT_LT(flat(me.transform().position(), away), 0.3f) << "at the place of this death";
  EXPECT_EQ(testing::bodies(s.w), 0);
  EXPECT_FALSE(keys::has(prefs, keys::kVozrd));
}

TEST(DeathSolo, AFailedLoadInitialisesAgainSoALaterPressShowsTheVideo) {
  SoloDeath s({engine::ads::Fill::NoFill});
  EXPECT_GE(s.videos.starts, 2) << "initialised again after the failed load";
  EXPECT_TRUE(engine::ads::AdsSystem::of(s.w).is_loaded(engine::ads::kRewardedVideo));
  s.kill();
  s.phone.run(2.2);
  ASSERT_TRUE(testing::press(s.phone, death_names::kButtonReward));
  s.phone.frames(2);
  EXPECT_TRUE(s.videos.is_showing());
  EXPECT_TRUE(s.phone.log().contains("Video shown"));
}

TEST(DeathSolo, TheClosedPanelLeavesASecondRevivalButtonAndSpectatingNeedsSomeoneAlive) {
  SoloDeath s;
  GameObject* spectate = s.w.find(death_names::kSpectateButton);
  EXPECT_EQ(spectate, nullptr) << "no spectating while alive";
  s.kill();
  s.phone.run(2.2);
  auto* watch = s.w.find_object_of_type<DeadSpectator>();
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(s.w.find(death_names::kSpectateButton), nullptr)
      << "alone in the match there is nobody to watch: no button that would do nothing";
  watch->Spectate();  // a press that got through anyway (a stale binding) watches nobody
  s.phone.frames(2);
  EXPECT_FALSE(watch->spectating());
  EXPECT_EQ(s.w.find(death_names::kSpectatorCamera), nullptr);

  EXPECT_EQ(s.w.find(death_names::kButtonReward2), nullptr);
  ASSERT_TRUE(testing::press(s.phone, death_names::kClosePanelButton));
  EXPECT_FALSE(testing::panel_shown(s.w));
  ASSERT_TRUE(testing::press(s.phone, death_names::kButtonReward2));
  s.phone.frames(2);
  s.videos.finish(engine::ads::AdsSystem::of(s.w));
  s.phone.frames(3);
  EXPECT_FALSE(testing::is_dead(s.me()));
  EXPECT_EQ(s.w.find(death_names::kButtonReward2), nullptr) << "the finished video takes the button away";
  EXPECT_EQ(s.w.find(death_names::kSpectateButton), nullptr);
}

TEST(DeathSolo, EveryoneDeadForTheLevelsDelayLosesTheMatchUnlessSomeoneRevives) {
  SoloDeath s;
  auto* end = s.w.find_object_of_type<MatchEnd>();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->loss_delay_s, 30.0f) << "the level's setting";
  end->loss_delay_s = 3.0f;  // the same rule, sooner
  s.kill();
  s.phone.run(2.5);
  keys::set(s.w.prefs(), keys::kVozrd, 1);
  s.phone.run(2.0);
  EXPECT_FALSE(end->ended()) << "revived in time";
  s.kill();
  s.phone.run(2.5);
  EXPECT_FALSE(end->ended());
  s.phone.run(1.0);
  EXPECT_TRUE(end->ended());
  EXPECT_FALSE(end->won());
  EXPECT_NE(s.w.find("LosePanel"), nullptr);
}

}  // namespace
}  // namespace hw::game
