// A player whose link is cut mid-match comes back into its seat: same actor number, its
// objects and held item kept, the calls it missed delivered; the others saw it frozen as
// "reconnecting" meanwhile, and a dropped master came back as an ordinary player. Past the
// seat's time the player's objects go as for any leaver. Real ENet on simulated time, the
// cut player behind the link proxy.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "net/enet_transport.hpp"
#include "net/link_simulator.hpp"
#include "net/recorder.hpp"
#include "net/room_client.hpp"
#include "services/room_server.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

struct Player {
  RoomClient client;
  net::testing::Recorder rec;
  int reconnect_reports = 0, rejoined = 0;
  struct Extra : RoomListener {
    Player* p;
    explicit Extra(Player* owner) : p(owner) {}
    void on_reconnecting(int) override { ++p->reconnect_reports; }
    void on_rejoined() override { ++p->rejoined; }
    void on_player_inactive(const PlayerInfo& i) override {
      p->rec.events.push_back("inactive " + std::to_string(i.actor));
    }
    void on_player_active(const PlayerInfo& i) override {
      p->rec.events.push_back("active " + std::to_string(i.actor));
    }
  } extra{this};
  Player() {
    client.add_listener(&rec);
    client.add_listener(&extra);
  }
};

class Rejoin : public ::testing::Test {
 protected:
  void SetUp() override {
    enet_time_set(1000);
    EnetServerSettings es;
    es.bind_address = "127.0.0.1";
    es.port = 0;
    auto t = make_enet_server(es);
    ASSERT_TRUE(t) << t.error();
    transport_ = std::move(*t);
    server_ = std::make_unique<RoomServer>(*transport_, directory_);
    LinkConditions clean{.latency_ms = 20};
    auto proxy = UdpLinkProxy::start("127.0.0.1", transport_->port(), clean, clean, 0, 5);
    ASSERT_TRUE(proxy) << proxy.error();
    proxy_ = std::move(*proxy);
    // c, behind the proxy, creates the room and is its master; a and b join directly.
    c_ = connect("c", proxy_->port(), "127.31.0.3");
    a_ = connect("a", transport_->port(), "127.31.0.1");
    b_ = connect("b", transport_->port(), "127.31.0.2");
    ASSERT_TRUE(run_until([&] { return all_connected(); }, 10));
    c_->client.create_room("match");
    ASSERT_TRUE(run_until([&] { return c_->client.in_room(); }, 5));
    a_->client.join_room("match");
    b_->client.join_room("match");
    ASSERT_TRUE(run_until([&] { return a_->client.players().size() == 3 && c_->client.players().size() == 3; }, 5));
    avatar_ = c_->client.instantiate("Avatar", {}, {});
    c_->client.rpc(avatar_, "Hold", Target::Others, {std::string("lantern")}, true);
    ASSERT_TRUE(run_until([&] { return a_->rec.rpcs.size() == 1 && b_->rec.rpcs.size() == 1; }, 5));
  }

  std::unique_ptr<Player> connect(const std::string& nick, std::uint16_t port, const std::string& bind) {
    auto p = std::make_unique<Player>();
    ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string(port);
    cs.bind_address = bind;
    cs.nickname = nick;
    EXPECT_TRUE(p->client.connect(cs));
    return p;
  }
  bool all_connected() {
    for (Player* p : {a_.get(), b_.get(), c_.get()})
      if (p->client.state() != ClientState::ConnectedToMaster) return false;
    return true;
  }
  double sim_s() const { return enet_time_get() / 1000.0; }
  void step() {
    double t = sim_s();
    server_->tick(t);
    proxy_->pump(t * 1000);
    for (Player* p : {a_.get(), b_.get(), c_.get()}) p->client.service(t);
    proxy_->pump(t * 1000);
    enet_time_set(enet_time_get() + 10);
  }
  bool run_until(const std::function<bool()>& done, double seconds) {
    for (double end = sim_s() + seconds; sim_s() < end;) {
      step();
      if (done()) return true;
    }
    return false;
  }
  void run(double seconds) {
    run_until([] { return false; }, seconds);
  }

  InMemoryRoomDirectory directory_;
  std::unique_ptr<ServerTransport> transport_;
  std::unique_ptr<RoomServer> server_;
  std::unique_ptr<UdpLinkProxy> proxy_;
  std::unique_ptr<Player> a_, b_, c_;
  int avatar_ = 0;
};

TEST_F(Rejoin, ACutOfTwentySecondsEndsBackInTheSameSeat) {
  const int actor = c_->client.actor_number();
  ASSERT_TRUE(c_->client.is_master_client());
  proxy_->set_cut(true);
  const double cut_at = sim_s();
  // Both ends see the silence within the link timeout, each by its own clock.
  ASSERT_TRUE(
      run_until([&] { return a_->rec.has("inactive " + std::to_string(actor)) && c_->client.reconnecting(); }, 19));
  EXPECT_NE(a_->client.master_actor(), actor) << "the room runs on under someone present";
  EXPECT_TRUE(a_->client.find_player(actor)->inactive);
  EXPECT_TRUE(a_->rec.destroyed.empty()) << "its avatar stays, frozen";
  EXPECT_TRUE(c_->client.reconnecting());
  EXPECT_GE(c_->reconnect_reports, 1);
  // What c misses while away and must get on its return.
  a_->client.rpc(avatar_, "Flash", Target::Others, {}, true);
  run(cut_at + 20 - sim_s());
  proxy_->set_cut(false);

  ASSERT_TRUE(run_until([&] { return c_->rejoined == 1; }, 30)) << to_string(c_->client.state());
  EXPECT_EQ(c_->client.actor_number(), actor);
  EXPECT_FALSE(c_->client.is_master_client()) << "it comes back as an ordinary player";
  EXPECT_EQ(c_->client.owner_of(avatar_), actor);
  EXPECT_EQ(c_->rec.instantiated.size(), 1u) << "its own avatar is not made twice";
  ASSERT_EQ(c_->rec.rpcs.size(), 1u);
  EXPECT_EQ(c_->rec.rpcs[0].method, "Flash");
  EXPECT_TRUE(c_->rec.destroyed.empty());
  ASSERT_TRUE(run_until([&] { return a_->rec.has("active " + std::to_string(actor)); }, 5));
  EXPECT_FALSE(a_->client.find_player(actor)->inactive);
  EXPECT_EQ(a_->client.owner_of(avatar_), actor);
  EXPECT_TRUE(a_->rec.destroyed.empty());
  EXPECT_FALSE(a_->rec.has("left " + std::to_string(actor)));
  EXPECT_EQ(c_->rec.disconnect_cause, DisconnectCause::None);

  // The held item is still c's for a later joiner, and c's calls flow again.
  c_->client.rpc(avatar_, "Back", Target::Others);
  ASSERT_TRUE(run_until([&] { return b_->rec.rpcs.size() == 3; }, 5));
  EXPECT_EQ(b_->rec.rpcs.back().method, "Back");
  EXPECT_EQ(b_->rec.rpcs.back().sender, actor);
}

TEST_F(Rejoin, ACutOfNinetySecondsEndsWithItsObjectsGone) {
  const int actor = c_->client.actor_number();
  proxy_->set_cut(true);
  ASSERT_TRUE(run_until([&] { return a_->rec.has("left " + std::to_string(actor)); }, 89));
  EXPECT_EQ(a_->rec.destroyed, std::vector<int>{avatar_});
  EXPECT_EQ(b_->rec.destroyed, std::vector<int>{avatar_});
  EXPECT_EQ(a_->client.players().size(), 2u);
  run(1);
  proxy_->set_cut(false);
  run(10);
  EXPECT_EQ(c_->client.state(), ClientState::Disconnected);
  EXPECT_EQ(c_->rec.disconnect_cause, DisconnectCause::ConnectionLost);
  EXPECT_FALSE(a_->client.find_player(actor));
}

}  // namespace
}  // namespace hw::services::testing
