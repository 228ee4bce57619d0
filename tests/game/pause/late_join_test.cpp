// A player who joins a room whose match is running: the room's buffered instantiations
// and calls arrive while its lobby is still on screen, and must reach the match scene it
// then loads, not the lobby that the load destroys.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/monster.hpp"
#include "services/embedded_server.hpp"

namespace hw::game {
namespace {

using testing::avatars;
using testing::client;
using testing::GamePhones;
using testing::press;
using testing::scene;
using testing::shown;

gameplayCanvas* page_counter(test::Phone& p) {
  engine::GameObject* o = p->find("GameplayCanvas");
  return o ? o->get_component<gameplayCanvas>() : nullptr;
}

TEST(LateJoin, AJoinerOfARunningMatchGetsItsObjectsAndBufferedCallsInTheMatchScene) {
  GamePhones g;
  test::Phone& ann = g.browsing("ann");
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(ann, "room"); }));
  ASSERT_TRUE(press(ann, "StartGameButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(ann) == scene_index::kMatch && avatars(ann).size() == 1; }, 15));
  // A page found before the joiner came: a buffered call on a scene object.
  gameplayCanvas* pages = page_counter(ann);
  ASSERT_NE(pages, nullptr);
  engine::GameObject* page = ann->find("Page (0)");
  ASSERT_NE(page, nullptr);
  pages->report_page(*page);
  g.room.run(0.5);
  ASSERT_EQ(pages->pagesFound, 1);

  test::Phone& bob = g.browsing("bob");
  std::vector<int> loaded;
  std::size_t avatars_at_load = 99, held_at_load = 0;
  auto c = bob->scenes().scene_loaded().connect([&](int i) {
    loaded.push_back(i);
    avatars_at_load = avatars(bob).size();
    held_at_load = client(bob).held_event_count();
  });
  testing::launcher(bob)->roomNameInputField->set_text(client(ann).current_room()->name);
  ASSERT_TRUE(press(bob, "GameWithFrButton"));
  ASSERT_TRUE(press(bob, "JoinButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(bob) == scene_index::kMatch && avatars(bob).size() == 2; }, 15))
      << scene(bob) << " " << avatars(bob).size();
  g.room.run(1.0);
  EXPECT_EQ(loaded, std::vector<int>{scene_index::kMatch}) << "straight into the running match";
  EXPECT_EQ(avatars_at_load, 0u) << "nothing of the room was built in the lobby the load replaced";
  EXPECT_GT(held_at_load, 0u) << "the room's objects and calls waited for the scene";
  auto seen = avatars(bob);
  ASSERT_EQ(seen.size(), 2u) << "ann's avatar and bob's own, each once";
  EXPECT_NE(seen[0].owner, seen[1].owner);
  EXPECT_EQ(avatars(ann).size(), 2u);
  ASSERT_NE(page_counter(bob), nullptr);
  EXPECT_EQ(page_counter(bob)->pagesFound, 1) << "the buffered page call reached the match's counter";
  EXPECT_EQ(bob->find("Page (0)"), nullptr);
  EXPECT_EQ(bob.log().count("for unknown view"), 0);
}

// ---- the same over the real room server on loopback ENet ----

class LoopbackPhones {
 public:
  LoopbackPhones() {
    auto started = services::EmbeddedServer::start(services::EmbeddedServerSettings{});
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (started) server_ = std::move(*started);
  }
  ~LoopbackPhones() {
    phones_.clear();
    server_.reset();
  }
  bool ok() const { return server_ != nullptr; }

  // A phone in the lobby's room list, connected to the test server.
  test::Phone& browsing(const std::string& nick) {
    test::PhoneOptions o;
    o.name = nick;
    phones_.push_back(std::make_unique<test::Phone>(o));
    test::Phone& p = *phones_.back();
    auto settings = testing::test_scene_settings();
    settings.server.regions = net::RegionTable::loopback_default();
    for (const std::string& r : settings.server.regions.regions()) settings.server.regions.set(r, {"127.0.0.1", 1});
    settings.server.regions.set("ru", {"127.0.0.1", server_->port()});
    register_scenes(p.world(), settings);
    keys::set(p.prefs(), keys::kRegion, "ru");
    keys::set(p.prefs(), keys::kUsername, nick);
    p->scenes().load(scene_index::kLobby);
    EXPECT_TRUE(run_until([&] { return shown(p, "findroom"); })) << nick << " did not reach the room list";
    return p;
  }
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
  void run_frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

 private:
  std::unique_ptr<services::EmbeddedServer> server_;
  std::vector<std::unique_ptr<test::Phone>> phones_;
};

TEST(LateJoin, OverLoopbackEnetTheJoinerOfARunningMatchSeesItsPlayersAndItsBufferedCalls) {
  LoopbackPhones g;
  ASSERT_TRUE(g.ok());
  test::Phone& ann = g.browsing("ann");
  test::Phone& bob = g.browsing("bob");
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(ann, "room"); }));
  const std::string room = client(ann).current_room()->name;
  testing::launcher(bob)->roomNameInputField->set_text(room);
  ASSERT_TRUE(press(bob, "GameWithFrButton"));
  ASSERT_TRUE(press(bob, "JoinButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(bob, "room"); }));
  ASSERT_TRUE(press(ann, "StartGameButton"));
  ASSERT_TRUE(g.run_until([&] { return avatars(ann).size() == 2 && avatars(bob).size() == 2; }, 20));
  gameplayCanvas* pages = page_counter(bob);
  ASSERT_NE(pages, nullptr);
  pages->report_page(*bob->find("Page (1)"));
  ASSERT_TRUE(g.run_until([&] { return page_counter(ann)->pagesFound == 1; }));

  test::Phone& cat = g.browsing("cat");
  std::size_t avatars_at_load = 99;
  auto c = cat->scenes().scene_loaded().connect([&](int) { avatars_at_load = avatars(cat).size(); });
  testing::launcher(cat)->roomNameInputField->set_text(room);
  ASSERT_TRUE(press(cat, "GameWithFrButton"));
  ASSERT_TRUE(press(cat, "JoinButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(cat) == scene_index::kMatch && avatars(cat).size() == 3; }, 20))
      << scene(cat) << " " << avatars(cat).size();
  g.run_frames(30);
  EXPECT_EQ(avatars_at_load, 0u);
  EXPECT_EQ(avatars(cat).size(), 3u) << "one avatar per player, each once";
  for (test::Phone* p : {&ann, &bob}) EXPECT_EQ(avatars(*p).size(), 3u) << (*p)->name();
  ASSERT_NE(page_counter(cat), nullptr);
  EXPECT_EQ(page_counter(cat)->pagesFound, 1);
  EXPECT_EQ(cat->find("Page (1)"), nullptr);
  EXPECT_EQ(cat.log().count("for unknown view"), 0);
}

}  // namespace
}  // namespace hw::game
