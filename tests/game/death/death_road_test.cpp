// The death road of two players over the real room server on loopback ENet, in the real
// scenes: a death seen on both screens, revival by a watched video and by each kind of
// chance zone, spectating the living, a refused call from the wrong player, and the loss
// once both are dead long enough.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "death_fixture.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/world_text.hpp"
#include "engine/ui/canvas.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/death/chance_zones.hpp"
#include "game/death/dead_watch.hpp"
#include "game/match/match_end.hpp"
#include "game/match/match_names.hpp"
#include "game/shop/board_mission.hpp"
#include "services/embedded_server.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using testing::body_layers;
using testing::layers_of;

class LoopbackPair {
 public:
  LoopbackPair() {
    auto started = services::EmbeddedServer::start({});
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (started) server_ = std::move(*started);
  }
  ~LoopbackPair() {
    phones_.clear();
    server_.reset();
  }
  bool ok() const { return server_ != nullptr; }

  test::Phone& phone(const std::string& nick) {
    test::PhoneOptions o;
    o.name = nick;
    phones_.push_back(std::make_unique<test::Phone>(o));
    test::Phone& p = *phones_.back();
    p.log().set_capture(true);
    videos_.push_back(&testing::scripted_videos(p.world()));
    auto settings = testing::test_scene_settings();
    settings.server.regions = net::RegionTable::loopback_default();
    for (const std::string& r : settings.server.regions.regions()) settings.server.regions.set(r, {"127.0.0.1", 1});
    settings.server.regions.set("eu", {"127.0.0.1", server_->port()});
    register_scenes(p.world(), settings);
    keys::set(p.prefs(), keys::kRegion, "eu");
    keys::set(p.prefs(), keys::kLanguage, "Eng");
    keys::set(p.prefs(), keys::kUsername, nick);
    p->scenes().load(scene_index::kMenu);
    p.frames(2);
    return p;
  }
  engine::ads::ScriptedVideoProvider& videos(std::size_t i) { return *videos_[i]; }

  void frame() {
    for (auto& p : phones_) p->frame();
    std::this_thread::sleep_for(std::chrono::microseconds(150));
  }
  bool run_until(const std::function<bool()>& done, double wall_s = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_s);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  // Stepped (engine) seconds of every phone.
  void run(double seconds) {
    int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) frame();
  }

 private:
  std::unique_ptr<services::EmbeddedServer> server_;
  std::vector<std::unique_ptr<test::Phone>> phones_;
  std::vector<engine::ads::ScriptedVideoProvider*> videos_;
};

// The avatar of `owner` (an actor number) on phone p.
GameObject* avatar_of(test::Phone& p, int owner) {
  for (GameObject* o : p->find_all_with_tag(tags::kPlayer))
    if (auto* v = o->get_component<engine::NetworkView>(); v && v->owner_actor() == owner) return o;
  return nullptr;
}

float dist(Vec3 a, Vec3 b) { return glm::length(a - b); }

TEST(DeathRoad, TwoPlayersOverTheRealServerSeeADeathAndEachKindOfRevival) {
  LoopbackPair g;
  ASSERT_TRUE(g.ok());
  test::Phone& ann = g.phone("ann");
  test::Phone& bob = g.phone("bob");
  for (test::Phone* p : {&ann, &bob}) {
    ASSERT_TRUE(testing::press(*p, "StartButton"));
    ASSERT_TRUE(g.run_until([&] { return testing::shown(*p, "findroom"); })) << (*p)->name();
  }
  ASSERT_TRUE(testing::press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return testing::shown(ann, "room"); }));
  const std::string room = testing::label(ann, "RoomName");
  ASSERT_TRUE(testing::press(bob, "GameWithFrButton"));
  testing::launcher(bob)->roomNameInputField->set_text(room);
  ASSERT_TRUE(testing::press(bob, "JoinButton"));
  ASSERT_TRUE(g.run_until([&] { return testing::shown(bob, "room"); }));
  ASSERT_TRUE(g.run_until([&] { return testing::shown(ann, "StartGameButton"); }));
  ASSERT_TRUE(testing::press(ann, "StartGameButton"));
  const int a = testing::client(ann).actor_number(), b = testing::client(bob).actor_number();
  ASSERT_TRUE(g.run_until(
      [&] { return avatar_of(ann, a) && avatar_of(ann, b) && avatar_of(bob, a) && avatar_of(bob, b); }, 20.0));
  ASSERT_TRUE(
      g.run_until([&] { return ann->find(match_names::kWeeperInstance) && bob->find(match_names::kWeeperInstance); }));
  g.run(1.0);
  GameObject& ann_here = *avatar_of(ann, a);
  GameObject& ann_there = *avatar_of(bob, a);  // ann's copy on bob's screen
  EXPECT_EQ(body_layers(ann_there), layers_of(layers::kLivingAvatar, layers::kPlayerChar2));
  // Bob's screen never draws lucky draws for this test: its own keys stay untouched.
  bob->shared<ChanceDice>().next.assign(40, 99);

  // ---- the death ----
  const Vec3 fell = ann_here.transform().position();
  ann_here.get_component<engine::Health>()->TakeDamage(1000);
  EXPECT_EQ(ann.log().count("THE NAME IS: ann"), 1);
  ASSERT_TRUE(g.run_until([&] {
    return testing::is_dead(ann_there) && testing::bodies(bob.world()) == 1 && testing::bodies(ann.world()) == 1 &&
           body_layers(ann_there) == layers_of(layers::kDeadPlayers, layers::kDeadPlayers) &&
           !ann->find(match_names::kWeeperInstance) && !bob->find(match_names::kWeeperInstance);
  })) << "bob sees ann dead, her body, and the Weeper gone";
  EXPECT_EQ(body_layers(ann_here), layers_of(layers::kDeadPlayers, layers::kDeadPlayers));
  EXPECT_FALSE(ann_here.get_component<MissionComplite>()->enabled()) << "the owner's mission reward is off";
  EXPECT_TRUE(ann_there.get_component<MissionComplite>()->enabled()) << "a copy's is left alone";
  for (test::Phone* p : {&ann, &bob})
    EXPECT_LT(dist(testing::body(p->world())->transform().position(), fell), 0.05f) << (*p)->name();
  EXPECT_FALSE(testing::panel_shown(ann.world()));
  g.run(2.2);
  EXPECT_TRUE(testing::panel_shown(ann.world())) << "the panel after two seconds";
  EXPECT_FALSE(testing::panel_shown(bob.world())) << "only on the dead player's screen";

  // ---- spectating bob while dead ----
  EXPECT_EQ(bob->find(death_names::kSpectateButton), nullptr) << "the living do not spectate";
  ASSERT_TRUE(testing::press(ann, death_names::kSpectateButton));
  g.run(0.2);
  GameObject* cam = ann->find(death_names::kSpectatorCamera);
  ASSERT_NE(cam, nullptr);
  auto* watch = ann->find_object_of_type<DeadSpectator>();
  EXPECT_EQ(watch->target(), avatar_of(ann, b));
  Vec3 bob_head = avatar_of(ann, b)->transform().find(avatar_parts::kHead)->position();
  EXPECT_LT(dist(cam->transform().position(), bob_head), 0.05f) << "behind bob's eyes";
  EXPECT_EQ(testing::label(ann, "WatchingName"), "bob");
  // Behind bob's eyes his own name tag would hang in the middle of her view.
  auto* bobs_tag =
      avatar_of(ann, b)->transform().find(avatar_parts::kPlayerText)->game_object().get_component<engine::WorldText>();
  EXPECT_FALSE(bobs_tag->enabled());
  ASSERT_TRUE(testing::press(ann, death_names::kNextButton));
  EXPECT_EQ(watch->target(), avatar_of(ann, b)) << "one living player: next is the same";
  EXPECT_FALSE(bobs_tag->enabled());
  ASSERT_TRUE(testing::press(ann, death_names::kSpectateButton));
  EXPECT_EQ(ann->find(death_names::kSpectatorCamera), nullptr) << "a second press: her own view";
  EXPECT_TRUE(bobs_tag->enabled()) << "and bob's name over his head again";
  ASSERT_TRUE(testing::press(ann, death_names::kSpectateButton));  // watching again until the revival

  // ---- a call from the wrong player changes nothing ----
  ann_there.get_component<engine::NetworkView>()->rpc(std::string(death_names::kPlayerT), net::Target::All);
  g.run(0.5);
  EXPECT_TRUE(testing::is_dead(ann_here));
  EXPECT_EQ(body_layers(ann_there), layers_of(layers::kDeadPlayers, layers::kDeadPlayers));
  EXPECT_GE(ann.log().count("PlayerT for " + ann_here.name() + " from actor " + std::to_string(b) +
                            ", who does not own it, ignored"),
            1);

  // ---- revival through a watched video, at the place of death ----
  ann_here.transform().set_position(fell + Vec3(4, 0, 3));  // the dead keep moving
  ASSERT_TRUE(testing::press(ann, death_names::kButtonReward));
  g.run(0.1);
  ASSERT_TRUE(g.videos(0).is_showing());
  g.videos(0).finish(engine::ads::AdsSystem::of(ann.world()));
  g.videos(0).close(ann.world(), engine::ads::AdsSystem::of(ann.world()));
  ASSERT_TRUE(g.run_until([&] {
    return !testing::is_dead(ann_there) && testing::bodies(bob.world()) == 0 && testing::bodies(ann.world()) == 0 &&
           dist(ann_there.transform().position(), fell) < 0.3f;
  })) << "bob sees ann back where she fell, her body gone";
  EXPECT_LT(dist(ann_here.transform().position(), fell), 0.3f);
  EXPECT_EQ(body_layers(ann_here), layers_of(layers::kLivingAvatar, layers::kPlayerChar));
  EXPECT_EQ(body_layers(ann_there), layers_of(layers::kLivingAvatar, layers::kPlayerChar2));
  EXPECT_FALSE(testing::panel_shown(ann.world()));
  EXPECT_FALSE(watch->spectating()) << "a revival gives her own view back";

  // ---- each chance zone revives her at her next place of death ----
  for (const char* zone : {"Chapel Stone", "Hanging Tree"}) {
    SCOPED_TRACE(zone);
    GameObject* z = ann->find(zone);
    ASSERT_NE(z, nullptr);
    g.run(0.5);
    const Vec3 here = ann_here.transform().position();
    ann_here.get_component<engine::Health>()->TakeDamage(1000);
    ASSERT_TRUE(g.run_until([&] { return testing::is_dead(ann_there) && testing::bodies(bob.world()) == 1; }));
    // Lucky draws for every one of her colliders that enters (TRIGGERDIE1 counts each).
    auto& dice = ann->shared<ChanceDice>().next;
    dice.assign(40, std::string(zone) == "Chapel Stone" ? 50.0 : 0.3);
    ann_here.transform().set_position(z->transform().position());
    ASSERT_TRUE(g.run_until([&] {
      return !testing::is_dead(ann_there) && testing::bodies(bob.world()) == 0 && testing::bodies(ann.world()) == 0;
    }));
    dice.clear();
    EXPECT_LT(dist(ann_here.transform().position(), here), 0.3f) << "moved to where she died";
    EXPECT_EQ(keys::get(ann.prefs(), keys::kDIEE), 1);
  }

  // ---- both dead long enough: the match is lost for both ----
  for (test::Phone* p : {&ann, &bob}) (*p)->find_object_of_type<MatchEnd>()->loss_delay_s = 1.5f;
  ann_here.get_component<engine::Health>()->TakeDamage(1000);
  avatar_of(bob, b)->get_component<engine::Health>()->TakeDamage(1000);
  ASSERT_TRUE(
      g.run_until([&] { return testing::is_dead(*avatar_of(ann, b)) && testing::is_dead(*avatar_of(bob, a)); }));
  g.run(0.1);
  ASSERT_FALSE(ann->find_object_of_type<MatchEnd>()->ended());
  for (test::Phone* p : {&ann, &bob})
    EXPECT_EQ((*p)->find(death_names::kSpectateButton), nullptr) << (*p)->name() << ": nobody living to watch";
  ASSERT_TRUE(g.run_until([&] {
    auto* ea = ann->find_object_of_type<MatchEnd>();
    auto* eb = bob->find_object_of_type<MatchEnd>();
    return ea->ended() && eb->ended();
  }));
  g.run(2.5);  // past the death panel's own delay
  for (test::Phone* p : {&ann, &bob}) {
    EXPECT_FALSE((*p)->find_object_of_type<MatchEnd>()->won()) << (*p)->name();
    EXPECT_NE((*p)->find("LosePanel"), nullptr) << (*p)->name();
    // Only the end screen takes taps: the death panel and the dead HUD are put away.
    EXPECT_FALSE(testing::panel_shown(p->world())) << (*p)->name();
    GameObject* hud = (*p)->find("DeadHud");
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->get_component<engine::ui::Canvas>()->enabled()) << (*p)->name();
  }
}

}  // namespace
}  // namespace hw::game
