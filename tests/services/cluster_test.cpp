// Cluster mode end to end: redis-server on a free loopback port and three real
// hushwood-server nodes on it, players as room clients over loopback ENet (each from its own
// 127.0.0.x address). One lobby across the nodes, joins by name and random joins that cross
// nodes through the redirect, the last place of a room raced for, global chat on every node
// once and in order, a node that dies, and Redis going away and coming back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "cluster_fixture.hpp"
#include "net/chat_client.hpp"
#include "net/enet_transport.hpp"
#include "net/recorder.hpp"
#include "net/room_client.hpp"

namespace hw::services {
namespace {

using namespace hw::net;
using hw::net::testing::Recorder;

struct Watcher : Recorder {
  std::vector<bool> directory;  // what on_directory_status said, in order
  void on_directory_status(bool up) override { directory.push_back(up); }
};

struct Player {
  RoomClient client;
  Watcher rec;
};

struct Heard : ChatListener {
  std::vector<ChatLine> lines;
  int subscribed = 0;
  void on_chat_messages(const std::string&, const std::vector<ChatLine>& ls) override {
    lines.insert(lines.end(), ls.begin(), ls.end());
  }
  void on_chat_subscribed(const std::string&, const std::vector<std::string>&) override { ++subscribed; }
};

struct Chatter {
  Heard heard;
  std::unique_ptr<ChatClient> client;
};

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hw::test::redis_server_binary()) GTEST_SKIP() << "redis-server is not installed (tools/install-deps adds it)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    cluster_ = std::make_unique<hw::test::LocalCluster>(std::filesystem::temp_directory_path() /
                                                        ("hw-cluster-" + std::to_string(::getpid())) / info->name());
    ASSERT_TRUE(cluster_->start_redis()) << "redis-server did not start";
    ASSERT_TRUE(cluster_->start_nodes(3)) << node_logs();
  }
  void TearDown() override {
    bool failed = HasFailure();
    if (failed && cluster_) std::cerr << node_logs();
    chatters_.clear();
    players_.clear();
    std::filesystem::path dir = cluster_ ? cluster_->dir() : std::filesystem::path();
    cluster_.reset();
    if (!failed && !dir.empty()) std::filesystem::remove_all(dir.parent_path());
  }
  std::string node_logs() {
    std::string s;
    for (int i = 0; i < 3; ++i) try {
        s += "---- node" + std::to_string(i) + "\n" + cluster_->node(i).process->log();
      } catch (...) {}
    return s;
  }

  Player& player(std::size_t node, const std::string& nick, int link_timeout_ms = 15000) {
    players_.push_back(std::make_unique<Player>());
    Player& p = *players_.back();
    p.client.add_listener(&p.rec);
    ClientSettings cs;
    cs.address = cluster_->node(node).address();
    cs.bind_address = "127.0.0." + std::to_string(10 + players_.size());
    cs.nickname = nick;
    cs.link_timeout_ms = link_timeout_ms;
    cs.rejoin = link_timeout_ms == 15000;
    EXPECT_TRUE(p.client.connect(cs));
    EXPECT_TRUE(run_until([&] { return p.client.state() == ClientState::ConnectedToMaster; }, 5)) << nick;
    return p;
  }
  Chatter& chatter(std::size_t node, const std::string& user) {
    chatters_.push_back(std::make_unique<Chatter>());
    Chatter& c = *chatters_.back();
    EnetClientSettings es;
    es.host = "127.0.0.1";
    es.port = static_cast<std::uint16_t>(cluster_->node(node).chat_port);
    es.bind_address = "127.0.0." + std::to_string(100 + chatters_.size());
    c.client = std::make_unique<ChatClient>(make_enet_client(es), ChatClientSettings{"hushwood", "", user, user, "eu"});
    c.client->set_listener(&c.heard);
    EXPECT_TRUE(c.client->connect());
    EXPECT_TRUE(run_until([&] { return c.client->state() == ChatState::Connected; }, 5)) << user;
    return c;
  }
  // Services every client (1 ms apart) until `done` holds or the time is up.
  bool run_until(const std::function<bool()>& done, double timeout_s) {
    auto t0 = std::chrono::steady_clock::now();
    for (;;) {
      double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      for (auto& p : players_) p->client.service(now_ + t);
      for (auto& c : chatters_) c->client->service();
      if (done()) {
        now_ += t;
        return true;
      }
      if (t > timeout_s) {
        now_ += t;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void run(double seconds) {
    run_until([] { return false; }, seconds);
  }
  bool lists(Player& p, const std::string& room) { return p.rec.rooms.contains(room); }
  bool joined(Player& p, const std::string& room) {
    return p.client.in_room() && p.client.current_room() && p.client.current_room()->name == room;
  }
  // A call from `from` reaches `to`: the room relays on whatever node it lives.
  bool call_arrives(Player& from, Player& to, const std::string& tag) {
    from.client.rpc(1, "Ping", Target::Others, {tag});
    return run_until(
        [&] {
          return std::any_of(to.rec.rpcs.begin(), to.rec.rpcs.end(), [&](const RpcEvent& e) {
            return e.method == "Ping" && !e.args.empty() && std::get<std::string>(e.args[0]) == tag;
          });
        },
        3);
  }

  std::unique_ptr<hw::test::LocalCluster> cluster_;
  std::vector<std::unique_ptr<Player>> players_;
  std::vector<std::unique_ptr<Chatter>> chatters_;
  double now_ = 0;
};

TEST_F(Cluster, OneLobbyJoinsCrossNodesAndTheLastPlaceGoesOnce) {
  Player& a = player(0, "ann");
  Player& b = player(1, "bob");
  Player& watcher = player(2, "wes");
  ASSERT_TRUE(a.client.create_room("alpha", RoomOptions{3}));
  ASSERT_TRUE(run_until([&] { return a.client.in_room(); }, 3));
  ASSERT_TRUE(b.client.create_room("beta", RoomOptions{4}));
  ASSERT_TRUE(run_until([&] { return b.client.in_room(); }, 3));
  ASSERT_TRUE(watcher.client.join_lobby());
  // Node 2 holds neither room, and lists both.
  ASSERT_TRUE(run_until([&] { return lists(watcher, "alpha") && lists(watcher, "beta"); }, 3));

  // A name is one room in the whole cluster.
  Player& clash = player(2, "cid");
  clash.client.create_room("beta");
  ASSERT_TRUE(run_until([&] { return clash.rec.failed_code != 0; }, 3));
  EXPECT_EQ(clash.rec.failed_code, code::kRoomNameTaken);
  clash.client.join_room("nowhere");
  clash.rec.failed_code = 0;
  ASSERT_TRUE(run_until([&] { return clash.rec.failed_code != 0; }, 3));
  EXPECT_EQ(clash.rec.failed_code, code::kRoomNotFound);

  // Join by name on node 2 of a room on node 0: redirected, and joined as anywhere.
  Player& dan = player(2, "dan");
  ASSERT_TRUE(dan.client.join_room("alpha"));
  ASSERT_TRUE(run_until([&] { return joined(dan, "alpha"); }, 5)) << dan.rec.events.back();
  EXPECT_EQ(dan.client.server_address(), cluster_->node(0).address());
  EXPECT_EQ(dan.client.players().size(), 2u);
  EXPECT_TRUE(call_arrives(dan, a, "hello from dan"));
  EXPECT_TRUE(call_arrives(a, dan, "hello from ann"));

  // Two players on two other nodes race for alpha's last place (the oldest room with one):
  // one gets it, the other the next room, and nobody hears "Game full".
  Player& eve = player(1, "eve");
  Player& fay = player(2, "fay");
  ASSERT_TRUE(eve.client.join_random_room());
  ASSERT_TRUE(fay.client.join_random_room());
  ASSERT_TRUE(run_until([&] { return eve.client.in_room() && fay.client.in_room(); }, 5))
      << eve.rec.failed_code << " " << fay.rec.failed_code;
  EXPECT_NE(joined(eve, "alpha"), joined(fay, "alpha"));
  EXPECT_TRUE(joined(eve, "beta") || joined(fay, "beta"));
  ASSERT_TRUE(run_until([&] { return a.client.players().size() == 3 && b.client.players().size() == 2; }, 3));
  // A full room leaves the lobby everywhere.
  EXPECT_TRUE(run_until([&] { return !lists(watcher, "alpha") && lists(watcher, "beta"); }, 3));
}

TEST_F(Cluster, GlobalChatReachesEveryNodeOnceAndInOrder) {
  std::vector<Chatter*> cs = {&chatter(0, "u0"), &chatter(1, "u1"), &chatter(2, "u2")};
  for (Chatter* c : cs) c->client->subscribe("globalChat");
  ASSERT_TRUE(
      run_until([&] { return std::all_of(cs.begin(), cs.end(), [](Chatter* c) { return c->heard.subscribed; }); }, 3));
  // Three lines from each node, sent together (within the burst of three).
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < cs.size(); ++i)
      cs[i]->client->publish("globalChat", "line " + std::to_string(round) + " from u" + std::to_string(i));
  ASSERT_TRUE(run_until(
      [&] { return std::all_of(cs.begin(), cs.end(), [](Chatter* c) { return c->heard.lines.size() >= 9; }); }, 5));
  run(0.3);  // nothing more comes
  for (Chatter* c : cs) {
    ASSERT_EQ(c->heard.lines.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(c->heard.lines[k].id, k + 1);  // once each, in order
    EXPECT_EQ(c->heard.lines, cs[0]->heard.lines);                               // the same order everywhere
  }
  // A late subscriber on another node replays the channel's history from Redis.
  Chatter& late = chatter(1, "late");
  late.client->subscribe("globalChat", 6);
  ASSERT_TRUE(run_until([&] { return late.heard.lines.size() >= 3; }, 3));
  run(0.2);
  ASSERT_EQ(late.heard.lines.size(), 3u);
  EXPECT_EQ(late.heard.lines[0].id, 7u);
  EXPECT_EQ(late.heard.lines[2], cs[0]->heard.lines[8]);
}

TEST_F(Cluster, ADeadNodeLeavesTheLobbyWithinItsTimeToLiveAndTheOthersPlayOn) {
  Player& a = player(0, "ann");
  Player& c = player(2, "cat", /*link_timeout_ms=*/2000);
  Player& watcher = player(1, "wes");
  a.client.create_room("on-zero");
  c.client.create_room("on-two");
  ASSERT_TRUE(run_until([&] { return a.client.in_room() && c.client.in_room(); }, 3));
  watcher.client.join_lobby();
  ASSERT_TRUE(run_until([&] { return lists(watcher, "on-zero") && lists(watcher, "on-two"); }, 3));

  cluster_->node(2).process->kill(SIGKILL);
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_until([&] { return !lists(watcher, "on-two"); }, 5));
  double gone_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(gone_s, 2 + 1.5) << "time-to-live 2 s, the lobby's refresh on top";
  EXPECT_TRUE(lists(watcher, "on-zero"));
  // Its player is told the link is gone (not left hanging in a room).
  ASSERT_TRUE(run_until([&] { return c.client.state() == ClientState::Disconnected; }, 5));
  EXPECT_EQ(c.rec.disconnect_cause, DisconnectCause::ConnectionLost);
  EXPECT_FALSE(c.rec.has("left_room"));

  // The living nodes carry on: a join from node 1 into node 0's room.
  Player& d = player(1, "dan");
  d.client.join_room("on-zero");
  ASSERT_TRUE(run_until([&] { return joined(d, "on-zero"); }, 5));
  EXPECT_TRUE(call_arrives(a, d, "still here"));
}

TEST_F(Cluster, WithoutRedisRoomsPlayOnAndTheLobbySaysSoUntilItIsBack) {
  Player& a = player(0, "ann");
  Player& d = player(1, "dan");
  Player& watcher = player(2, "wes");
  a.client.create_room("steady");
  ASSERT_TRUE(run_until([&] { return a.client.in_room(); }, 3));
  d.client.join_room("steady");
  ASSERT_TRUE(run_until([&] { return joined(d, "steady"); }, 5));
  watcher.client.join_lobby();
  ASSERT_TRUE(run_until([&] { return lists(watcher, "steady"); }, 3));
  Chatter& says = chatter(0, "says");
  Chatter& hears = chatter(1, "hears");
  says.client->subscribe("globalChat");
  hears.client->subscribe("globalChat");
  ASSERT_TRUE(run_until([&] { return says.heard.subscribed && hears.heard.subscribed; }, 3));
  says.client->publish("globalChat", "before");
  ASSERT_TRUE(run_until([&] { return hears.heard.lines.size() == 1; }, 3));

  cluster_->kill_redis();
  ASSERT_TRUE(run_until([&] { return !watcher.rec.directory.empty(); }, 5));
  EXPECT_EQ(watcher.rec.directory, std::vector<bool>{false});
  EXPECT_FALSE(watcher.client.directory_available());
  EXPECT_TRUE(lists(watcher, "steady"));  // the last listing stays
  EXPECT_TRUE(call_arrives(a, d, "no redis"));
  EXPECT_TRUE(call_arrives(d, a, "no redis either"));
  // What needs the directory says why it cannot.
  Player& e = player(2, "eve");
  e.client.create_room("new");
  ASSERT_TRUE(run_until([&] { return e.rec.failed_code != 0; }, 3));
  EXPECT_EQ(e.rec.failed_code, code::kDirectoryUnavailable);
  e.rec.failed_code = 0;
  e.client.join_random_room();
  ASSERT_TRUE(run_until([&] { return e.rec.failed_code != 0; }, 3));
  EXPECT_EQ(e.rec.failed_code, code::kDirectoryUnavailable);

  // Redis comes back empty: the nodes write their rooms in again, and joins cross once more.
  ASSERT_TRUE(cluster_->start_redis());
  ASSERT_TRUE(run_until([&] { return watcher.rec.directory.size() == 2; }, 5));
  EXPECT_TRUE(watcher.rec.directory.back());
  // Each node writes its rooms in again when its own link is back: until node 0's is, the
  // room is not found, and a player tries again.
  e.rec.failed_code = 0;
  e.client.join_room("steady");
  ASSERT_TRUE(run_until(
      [&] {
        if (e.rec.failed_code == code::kRoomNotFound) {
          e.rec.failed_code = 0;
          e.client.join_room("steady");
        }
        return joined(e, "steady");
      },
      5))
      << e.rec.failed_code;
  EXPECT_EQ(a.client.players().size(), 3u);
  // The chat starts again with the empty store's ids, and still reaches the other node.
  // (Refused while that node's own chat links are not back yet: said again a second later.)
  auto next_try = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_until(
      [&] {
        if (std::chrono::steady_clock::now() >= next_try) {
          next_try = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
          says.client->publish("globalChat", "after");
        }
        return hears.heard.lines.size() >= 2;
      },
      6));
  EXPECT_EQ(hears.heard.lines[1].text, "after");
  EXPECT_EQ(hears.heard.lines[1].id, 1u);
}

}  // namespace
}  // namespace hw::services
