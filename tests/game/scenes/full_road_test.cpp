// The whole road over the real room server on loopback ENet: four phones from the main
// menu through the lobby into the match, and out again.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "engine/network/network_view.hpp"
#include "engine/render/world_text.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/player_list_item.hpp"
#include "game/lobby/room_list_item.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/scenes/placeholder_avatar.hpp"
#include "services/embedded_server.hpp"

namespace hw::game {
namespace {

using testing::avatars;
using testing::client;
using testing::label;
using testing::press;
using testing::scene;
using testing::shown;

class LoopbackPhones {
 public:
  LoopbackPhones() {
    services::EmbeddedServerSettings s;
    // A constructor cannot abort the test, so a failed start leaves the pointer null. Check ok()
    // before calling phone(), which uses the server's port.
    auto started = services::EmbeddedServer::start(s);
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (started) server_ = std::move(*started);
  }
  ~LoopbackPhones() {
    // Phones go first, so that their clients shut down while the server is still there.
    phones_.clear();
    server_.reset();
  }
  bool ok() const { return server_ != nullptr; }

  // A phone on the main menu whose stored region is `region`; only that region's entry
  // reaches the test server, so connecting proves the lobby used the stored choice.
  test::Phone& phone(const std::string& nick, const std::string& region, const std::string& language = "") {
    test::PhoneOptions o;
    o.name = nick;
    phones_.push_back(std::make_unique<test::Phone>(o));
    test::Phone& p = *phones_.back();
    auto settings = testing::test_scene_settings();
    settings.server.regions = net::RegionTable::loopback_default();
    for (const std::string& r : settings.server.regions.regions()) settings.server.regions.set(r, {"127.0.0.1", 1});
    settings.server.regions.set(region, {"127.0.0.1", server_->port()});
    register_scenes(p.world(), settings);
    keys::set(p.prefs(), keys::kRegion, region);
    if (!language.empty()) keys::set(p.prefs(), keys::kLanguage, language);
    // The menu's nickname field gives the stored name to the room service.
    keys::set(p.prefs(), keys::kUsername, nick);
    visited_[&p] = {};
    connections_.push_back(
        p->scenes().scene_loaded().connect([this, &p](int index) { visited_[&p].push_back(index); }));
    p->scenes().load(scene_index::kMenu);
    p.frames(2);
    return p;
  }

  // Steps every phone once, so none falls behind while a test waits for another. The pause leaves
  // real time for packets to cross loopback.
  void frame() {
    for (auto& p : phones_) p->frame();
    std::this_thread::sleep_for(std::chrono::microseconds(150));
  }
  // Frames until `done`; bounded by wall-clock time.
  bool run_until(const std::function<bool()>& done, double wall_s = 10.0) {
    // The condition is tested before each frame, so one that already holds costs nothing. The
    // check after the loop counts whatever the last frame achieved.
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
  // Scene indices in the order they were loaded; the last one is the current scene.
  const std::vector<int>& visited(test::Phone& p) { return visited_[&p]; }

 private:
  std::unique_ptr<services::EmbeddedServer> server_;
  std::vector<std::unique_ptr<test::Phone>> phones_;
  std::map<test::Phone*, std::vector<int>> visited_;
  std::vector<engine::Connection> connections_;
};

// A row marked for destruction stays a child until the frame ends, so it is left out of the count.
int player_rows(test::Phone& p) {
  int n = 0;
  engine::GameObject* content = testing::launcher(p)->playerListContent.get();
  for (engine::Transform* t : content->transform().children())
    if (!t->game_object().destroy_pending() && t->game_object().get_component<PlayerListItem>()) ++n;
  return n;
}

// The name label over each avatar, by owner actor.
std::map<int, std::string> avatar_labels(test::Phone& p) {
  // An avatar without a view or a name tag gets no entry, which makes the comparison with the
  // expected map fail.
  std::map<int, std::string> out;
  // The avatar's name tag: the label above its head shows its owner's nickname.
  for (engine::GameObject* o : p->find_all_with_tag(tags::kPlayer)) {
    auto* view = o->get_component<engine::NetworkView>();
    engine::Transform* name = o->transform().find(avatar_parts::kPlayerText);
    if (view && name) out[view->owner_actor()] = name->game_object().get_component<engine::WorldText>()->text;
  }
  return out;
}

// Returns straight after the press, because joining may change the very rows being walked. False
// means the room has no live row, so wait with sees_room_row first.
bool press_room_row(test::Phone& p, const std::string& room) {
  engine::GameObject* content = testing::launcher(p)->roomListContent.get();
  for (engine::Transform* t : content->transform().children()) {
    auto* item = t->game_object().get_component<RoomListItem>();
    if (item && !t->game_object().destroy_pending() && item->info.name == room)
      return (t->game_object().get_component<engine::ui::Button>()->press(), true);
  }
  return false;
}

// Makes the same match as press_room_row but changes nothing, so it can be polled every frame.
bool sees_room_row(test::Phone& p, const std::string& room) {
  engine::GameObject* content = testing::launcher(p)->roomListContent.get();
  for (engine::Transform* t : content->transform().children())
    if (auto* item = t->game_object().get_component<RoomListItem>())
      if (!t->game_object().destroy_pending() && item->info.name == room) return true;
  return false;
}

// A failed ASSERT here leaves only this helper. The test is marked as failed, but its caller
// carries on.
void join_by_name(LoopbackPhones& g, test::Phone& p, const std::string& room) {
  ASSERT_TRUE(press(p, "GameWithFrButton"));
  testing::launcher(p)->roomNameInputField->set_text(room);
  ASSERT_TRUE(press(p, "JoinButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(p, "room"); })) << p->name();
}

// From the main menu to the lobby's room list, pressing start.
void into_lobby(LoopbackPhones& g, test::Phone& p) {
  // Uses the phone's game time, so the delay is measured in frames and does not depend on how fast
  // the machine is.
  double pressed = p->time().time();
  ASSERT_TRUE(press(p, "StartButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(p) == scene_index::kLobby; }));
  double took = p->time().time() - pressed;
  // The change of scene may come no earlier than one second after the press and less than one
  // frame late. The small allowance absorbs rounding from adding up frame times.
  EXPECT_GE(took, 1.0 - 1e-6) << p->name();
  EXPECT_LT(took, 1.0 + p.frame_time()) << p->name();
  ASSERT_TRUE(g.run_until([&] { return shown(p, "findroom"); })) << p->name() << " did not reach the room list";
}

TEST(FullRoad, FourPhonesFromTheMenuIntoTheMatchAndOutOverLoopbackEnet) {
  LoopbackPhones g;
  ASSERT_TRUE(g.ok());
  test::Phone& ann = g.phone("ann", "ru");
  test::Phone& bob = g.phone("bob", "ru");
  test::Phone& cat = g.phone("cat", "ru", "Por");
  test::Phone& dan = g.phone("dan", "ru", "Eng");
  std::vector<test::Phone*> all = {&ann, &bob, &cat, &dan};

  for (test::Phone* p : all) into_lobby(g, *p);
  for (test::Phone* p : all) EXPECT_EQ(p->log().count("Connecting to RU region"), 1) << (*p)->name();

  // ann creates; bob types the name; cat picks it from the list; dan searches at random.
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(ann, "room"); }));
  const std::string room = label(ann, "RoomName");
  ASSERT_TRUE(std::regex_match(room, std::regex("[0-9]{5}"))) << room;
  join_by_name(g, bob, room);
  ASSERT_TRUE(g.run_until([&] { return sees_room_row(cat, room); }));
  ASSERT_TRUE(press_room_row(cat, room));
  ASSERT_TRUE(g.run_until([&] { return shown(cat, "room"); }));
  ASSERT_TRUE(press(dan, "RandomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(dan, "room"); }));
  EXPECT_EQ(label(dan, "RoomName"), room);

  ASSERT_TRUE(g.run_until([&] {
    return label(ann, "Players") == "Игроков: 4/4" && label(bob, "Players") == "Игроков: 4/4" &&
           label(cat, "Players") == "Jogadoras: 4/4" && label(dan, "Players") == "Players: 4/4";
  })) << label(ann, "Players")
      << " | " << label(bob, "Players") << " | " << label(cat, "Players") << " | " << label(dan, "Players");
  EXPECT_TRUE(shown(ann, "StartGameButton"));
  for (test::Phone* p : all) EXPECT_EQ(player_rows(*p), 4) << (*p)->name();
  for (test::Phone* p : {&bob, &cat, &dan}) EXPECT_FALSE(shown(*p, "StartGameButton")) << (*p)->name();

  // The master leaves: back to the main menu, and the next player's start button appears.
  ASSERT_TRUE(press(ann, "LeaveRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(ann) == scene_index::kMenu; }));
  ASSERT_TRUE(g.run_until([&] { return shown(bob, "StartGameButton"); }));
  ASSERT_TRUE(g.run_until([&] { return label(cat, "Players") == "Jogadoras: 3/4"; }));
  for (test::Phone* p : {&cat, &dan}) EXPECT_FALSE(shown(*p, "StartGameButton")) << (*p)->name();
  g.run_frames(2);
  for (test::Phone* p : {&bob, &cat, &dan}) EXPECT_EQ(player_rows(*p), 3) << "the leaver's row removed itself";

  // ann comes back by the room's name; bob, the master now, starts.
  into_lobby(g, ann);
  join_by_name(g, ann, room);
  ASSERT_TRUE(
      g.run_until([&] { return label(ann, "Players") == "Игроков: 4/4" && label(bob, "Players") == "Игроков: 4/4"; }));
  EXPECT_FALSE(shown(ann, "StartGameButton"));
  ASSERT_TRUE(press(bob, "StartGameButton"));
  ASSERT_TRUE(g.run_until([&] {
    for (test::Phone* p : all)
      if (scene(*p) != scene_index::kMatch) return false;
    return true;
  }));
  for (test::Phone* p : all) {
    const auto& v = g.visited(*p);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[v.size() - 2], scene_index::kMatchLoading) << (*p)->name() << " passed the loading screen";
    EXPECT_EQ(v.back(), scene_index::kMatch);
  }

  // Every phone sees four avatars, each created by its owner, one of them its own.
  std::set<int> actors;
  for (test::Phone* p : all) actors.insert(client(*p).actor_number());
  ASSERT_EQ(actors.size(), 4u);
  ASSERT_TRUE(g.run_until([&] {
    for (test::Phone* p : all)
      if (avatars(*p).size() != 4) return false;
    return true;
  })) << avatars(ann).size()
      << avatars(bob).size() << avatars(cat).size() << avatars(dan).size();
  g.run_frames(30);
  for (test::Phone* p : all) {
    auto seen = avatars(*p);
    ASSERT_EQ(seen.size(), 4u) << (*p)->name() << ": one avatar per player, no more";
    std::set<int> owners;
    int mine = 0;
    for (const auto& a : seen) {
      owners.insert(a.owner);
      EXPECT_EQ(a.view_id / 1000, a.owner) << "created by its owner";
      if (a.mine) {
        ++mine;
        EXPECT_EQ(a.owner, client(*p).actor_number());
      }
    }
    EXPECT_EQ(owners, actors) << (*p)->name();
    EXPECT_EQ(mine, 1) << (*p)->name();
  }
  // Each avatar is labelled with its owner's nickname on every phone.
  std::map<int, std::string> nicks;
  for (test::Phone* p : all) nicks[client(*p).actor_number()] = (*p)->name();
  for (test::Phone* p : all) EXPECT_EQ(avatar_labels(*p), nicks) << (*p)->name();

  // cat leaves the match through the pause menu: the room first, then straight to the main
  // menu, which disconnects; the others see her avatar go.
  ASSERT_TRUE(press(cat, "PauseButton"));
  cat.frame();
  ASSERT_TRUE(press(cat, "PauseLeaveButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(cat) == scene_index::kMenu; }));
  EXPECT_EQ(g.visited(cat)[g.visited(cat).size() - 2], scene_index::kMatch);
  ASSERT_TRUE(g.run_until([&] { return client(cat).state() == net::ClientState::Disconnected; }));
  ASSERT_TRUE(
      g.run_until([&] { return avatars(ann).size() == 3 && avatars(bob).size() == 3 && avatars(dan).size() == 3; }));
  for (test::Phone* p : {&ann, &bob, &dan}) EXPECT_EQ(scene(*p), scene_index::kMatch);
}

}  // namespace
}  // namespace hw::game
