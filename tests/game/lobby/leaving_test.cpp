// Leaving a match works for everybody: the master going back to the menu leaves the others
// in the match with a new master; a server that goes away, or cannot be reached, says so
// and offers the way back.
#include <gtest/gtest.h>

#include <memory>

#include "game/comms/voice_roster.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game {
namespace {

using testing::avatars;
using testing::client;
using testing::GamePhones;
using testing::press;
using testing::scene;
using testing::shown;

// Two phones in one room, both in the match with both avatars; ann is the master.
void into_match(GamePhones& g, test::Phone& ann, test::Phone& bob) {
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(ann, "room"); }));
  testing::launcher(bob)->roomNameInputField->set_text(client(ann).current_room()->name);
  ASSERT_TRUE(press(bob, "GameWithFrButton"));
  ASSERT_TRUE(press(bob, "JoinButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(bob, "room"); }));
  ASSERT_TRUE(client(ann).is_master_client());
  ASSERT_TRUE(press(ann, "StartGameButton"));
  ASSERT_TRUE(g.run_until(
      [&] {
        return scene(ann) == scene_index::kMatch && scene(bob) == scene_index::kMatch && avatars(bob).size() == 2;
      },
      15))
      << scene(ann) << " " << scene(bob) << " " << avatars(bob).size() << " " << avatars(ann).size();
}

TEST(Leaving, TheMasterGoesBackToTheMenuAloneAndTheOtherStaysInTheMatchAsMaster) {
  GamePhones g;
  test::Phone& ann = g.browsing("ann");
  test::Phone& bob = g.browsing("bob");
  into_match(g, ann, bob);

  ASSERT_TRUE(press(ann, "PauseButton"));
  g.room.frame();
  ASSERT_TRUE(press(ann, "PauseLeaveButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(ann) == scene_index::kMenu; }));
  ASSERT_TRUE(g.run_until([&] { return client(bob).is_master_client(); }));
  g.room.run(2.0);
  EXPECT_EQ(scene(bob), scene_index::kMatch) << "the master's way out is not the room's";
  EXPECT_TRUE(client(bob).in_room());
  EXPECT_EQ(client(bob).players().size(), 1u);
  EXPECT_EQ(avatars(bob).size(), 1u) << "ann's avatar went with her";
  EXPECT_FALSE(client(ann).in_room());
}

TEST(Leaving, EscapeOpensThePausePanelWhoseLeaveButtonLeavesTheRoomAndASecondEscapeCloses) {
  GamePhones g;
  test::Phone& ann = g.browsing("ann");
  test::Phone& bob = g.browsing("bob");
  into_match(g, ann, bob);

  EXPECT_FALSE(shown(bob, "PausePanel"));
  bob.press_key("escape");
  g.room.frames(2);
  EXPECT_TRUE(shown(bob, "PausePanel"));
  bob.press_key("escape");
  g.room.frames(2);
  EXPECT_FALSE(shown(bob, "PausePanel")) << "a second Escape closes the panel";

  bob.press_key("escape");
  g.room.frames(2);
  ASSERT_TRUE(press(bob, "PauseLeaveButton"));
  EXPECT_EQ(scene(bob), scene_index::kMatch) << "the menu waits for the room to be left";
  ASSERT_TRUE(g.run_until([&] { return scene(bob) == scene_index::kMenu; }));
  EXPECT_TRUE(keys::has(bob.prefs(), keys::kExitSplashScreen));
  g.room.run(1.0);
  EXPECT_EQ(scene(ann), scene_index::kMatch);
  EXPECT_EQ(client(ann).players().size(), 1u);
}

TEST(Leaving, EscapeInTheLobbyGoesBackOnePanelAtATime) {
  GamePhones g;
  test::Phone& ann = g.browsing("ann");
  ASSERT_TRUE(press(ann, "GameWithFrButton"));
  g.room.frame();
  ASSERT_TRUE(shown(ann, "create room"));
  ann.press_key("escape");
  g.room.frames(2);
  EXPECT_TRUE(shown(ann, "findroom")) << "the friends panel goes back to the room list";
  EXPECT_FALSE(shown(ann, "create room"));
  EXPECT_EQ(scene(ann), scene_index::kLobby);
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(ann, "room"); }));
  ann.press_key("escape");
  ASSERT_TRUE(g.run_until([&] { return scene(ann) == scene_index::kMenu; })) << "Escape in a room leaves it";
  EXPECT_FALSE(client(ann).in_room());
}

// A link that fails: never up (an unserved region), or cut on demand (a server gone).
class FailingLink : public net::ClientTransport {
 public:
  FailingLink(std::unique_ptr<net::ClientTransport> inner, bool* cut) : inner_(std::move(inner)), cut_(cut) {}
  bool connect() override { return inner_ ? inner_->connect() : true; }
  void service(Handler& h) override {
    if (!inner_ || *cut_) {
      if (!told_) h.on_disconnected();
      told_ = true;
      return;
    }
    inner_->service(h);
  }
  void send(std::uint8_t channel, net::ByteView bytes) override {
    if (inner_ && !*cut_) inner_->send(channel, bytes);
  }
  void disconnect() override {
    if (inner_) inner_->disconnect();
  }
  void flush() override {
    if (inner_) inner_->flush();
  }
  net::LinkState state() const override { return inner_ ? inner_->state() : net::LinkState::Disconnected; }
  int rtt_ms() const override { return inner_ ? inner_->rtt_ms() : 0; }
  net::TransportStats stats() const override { return inner_ ? inner_->stats() : net::TransportStats{}; }

 private:
  std::unique_ptr<net::ClientTransport> inner_;
  bool* cut_;
  bool told_ = false;
};

TEST(Leaving, AnUnreachableRegionShowsAnErrorWithAWayBackAndAWayOut) {
  GamePhones g;
  bool cut = true;
  test::Phone& p = g.phone("ann", [&](engine::World& w) {
    w.shared<LobbyConnection>().connect = [&cut](net::RoomClient& c, const net::ClientSettings& s) {
      return c.connect_with(std::make_unique<FailingLink>(nullptr, &cut), s);
    };
  });
  keys::set(p.prefs(), keys::kLanguage, "Eng");
  p->scenes().load(scene_index::kLobby);
  ASSERT_TRUE(g.run_until([&] { return shown(p, "ConnectionLost"); }));
  EXPECT_EQ(testing::label(p, "ConnectionMessage"), "Cannot reach the server");
  // The way out quits the game (the headless phone only notes the request and carries on).
  EXPECT_FALSE(p->app().quit_requested());
  ASSERT_TRUE(press(p, "ConnectionQuitButton"));
  EXPECT_TRUE(p->app().quit_requested());
  EXPECT_TRUE(p.log().contains("exit"));
  ASSERT_TRUE(press(p, "ConnectionBackButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(p) == scene_index::kMenu; }));
}

TEST(Leaving, AKickedGuestsOwnRowNeverOffersToMuteItself) {
  GamePhones g;
  test::Phone& ann = g.browsing("ann");
  test::Phone& bob = g.browsing("bob");
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(ann, "room"); }));
  testing::launcher(bob)->roomNameInputField->set_text(client(ann).current_room()->name);
  ASSERT_TRUE(press(bob, "GameWithFrButton"));
  ASSERT_TRUE(press(bob, "JoinButton"));
  ASSERT_TRUE(
      g.run_until([&] { return shown(bob, "room") && bob->find_objects_of_type<VoicePlayerRow>().size() == 2; }));
  const int own = client(bob).actor_number();
  VoicePlayerRow* own_row = nullptr;
  for (VoicePlayerRow* r : bob->find_objects_of_type<VoicePlayerRow>())
    if (r->actor == own) own_row = r;
  ASSERT_NE(own_row, nullptr);
  engine::GameObject& mute = *own_row->muteButton.get();
  engine::Ref<engine::GameObject> row = own_row->game_object().ref();
  EXPECT_FALSE(mute.active_self());
  // Ann's own row has no Kick; the one she sees is Bob's.
  ASSERT_TRUE(press(ann, "KickButton"));
  // Out of the room Bob has no actor number, and his row stays on the panel under the
  // message that says why.
  bool offered = false;
  ASSERT_TRUE(g.run_until([&] {
    offered = offered || mute.active_self();
    return !client(bob).in_room();
  }));
  for (int i = 0; i < 5; ++i) {
    g.room.frame();
    ASSERT_TRUE(row.get());
    offered = offered || mute.active_self();
  }
  EXPECT_FALSE(offered);
}

TEST(Leaving, WhenTheServerGoesTheMatchSaysSoAndLeadsBackToTheMenu) {
  // The client tries to get its seat back for as long as the server keeps it: 5 s here, not
  // the default minute, so the give-up comes soon (the same road).
  services::RoomServerSettings server;
  server.rejoin_ttl_s = 5;
  GamePhones g(server);
  bool cut = false;
  test::Phone& ann = g.browsing("ann");
  test::Phone& bob = g.browsing("bob", [&](engine::World& w) {
    w.shared<LobbyConnection>().connect = [&](net::RoomClient& c, const net::ClientSettings& s) {
      net::ClientSettings cs = s;
      cs.nickname = "bob";
      cs.address = "inproc";
      return c.connect_with(std::make_unique<FailingLink>(g.room.hub().client("bob"), &cut), cs);
    };
  });
  into_match(g, ann, bob);
  keys::set(bob.prefs(), keys::kLanguage, "Por");
  EXPECT_FALSE(shown(bob, "ConnectionLost"));
  cut = true;
  // First the client tries to get its seat back, and says so; when it gives up, it says
  // that.
  ASSERT_TRUE(g.run_until([&] { return shown(bob, "ConnectionLost"); }));
  EXPECT_EQ(testing::label(bob, "ConnectionMessage"), "Ligação perdida, a voltar a ligar...");
  ASSERT_TRUE(
      g.run_until([&] { return testing::label(bob, "ConnectionMessage") == "A ligação ao servidor perdeu-se"; }, 120));
  EXPECT_EQ(scene(bob), scene_index::kMatch);
  ASSERT_TRUE(press(bob, "ConnectionBackButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(bob) == scene_index::kMenu; }));
}

}  // namespace
}  // namespace hw::game
