// Minutes of play on a bad line, in one process on simulated time: the real server,
// 64 clients in 16 rooms of four, each bound to its own 127.x.y.z address, behind the UDP
// link proxy at 250 ms round trip, 10 % loss, 2 % reordering and 2 % duplicates each way.
// Every remote call arrives exactly once and in order, no link is lost, and what the server
// holds stays flat. HW_SOAK_MINUTES sets the length: 3 in the suite's run (a few hundred
// thousand calls already), HW_SOAK_MINUTES=10 or more for the long soak.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "net/enet_transport.hpp"
#include "net/link_simulator.hpp"
#include "net/room_client.hpp"
#include "services/room_server.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

// What one client saw: per sender, the next sequence number it expects.
struct Seen : RoomListener {
  std::map<int, int> next;
  int out_of_order = 0, calls = 0, disconnects = 0;
  void on_rpc(const RpcEvent& ev) override {
    if (ev.method != "Seq" || ev.args.empty()) return;
    ++calls;
    int got = std::get<std::int32_t>(ev.args[0]);
    int& want = next[ev.sender];
    if (got != want) ++out_of_order;
    want = got + 1;
  }
  void on_disconnected(DisconnectCause, int, const std::string&) override { ++disconnects; }
};

struct Bot {
  RoomClient client;
  Seen seen;
  int sent = 0;
  int avatar = 0;
  double next_call_s = 0;
};

double soak_minutes() {
  const char* v = std::getenv("HW_SOAK_MINUTES");
  double m = v ? std::atof(v) : 3;
  return m > 0 ? m : 3;
}

TEST(Soak, SixtyFourPlayersOnABadLineForMinutes) {
  constexpr int kRooms = 16, kPerRoom = 4, kBots = kRooms * kPerRoom;
  const double minutes = soak_minutes();
  EnetServerSettings es;
  es.bind_address = "127.0.0.1";
  es.port = 0;
  auto transport = make_enet_server(es);
  ASSERT_TRUE(transport) << transport.error();
  InMemoryRoomDirectory directory;
  std::vector<std::string> server_log;
  RoomServer server(**transport, directory, {},
                    Logger([&](const LogLine& l) { server_log.push_back(l.text); }, LogLevel::Info));
  LinkConditions line{.latency_ms = 125, .jitter_ms = 10, .loss = 0.10, .duplicate = 0.02, .reorder = 0.02};
  auto proxy = UdpLinkProxy::start("127.0.0.1", (*transport)->port(), line, line, 0, 77);
  ASSERT_TRUE(proxy) << proxy.error();

  enet_time_set(1000);  // before anything reads the clock
  std::vector<std::unique_ptr<Bot>> bots;
  for (int i = 0; i < kBots; ++i) {
    bots.push_back(std::make_unique<Bot>());
    Bot& b = *bots.back();
    b.client.add_listener(&b.seen);
    ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string((*proxy)->port());
    cs.bind_address = "127.20." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    cs.nickname = "bot" + std::to_string(i);
    cs.hello_timeout_s = 30;
    cs.connect_timeout_ms = 20000;
    cs.stream_rate_hz = 5;
    ASSERT_TRUE(b.client.connect(cs));
  }

  auto sim_s = [] { return enet_time_get() / 1000.0; };
  constexpr enet_uint32 kStepMs = 10;
  auto step = [&] {
    double t = sim_s();
    server.tick(t);
    (*proxy)->pump(t * 1000);
    for (auto& b : bots) b->client.service(t);
    (*proxy)->pump(t * 1000);
    enet_time_set(enet_time_get() + kStepMs);
  };
  auto run_until = [&](const std::function<bool()>& done, double sim_seconds) {
    for (double end = sim_s() + sim_seconds; sim_s() < end;) {
      step();
      if (done()) return true;
    }
    return false;
  };
  auto all = [&](auto pred) {
    return [&, pred] {
      for (auto& b : bots)
        if (!pred(*b)) return false;
      return true;
    };
  };

  ASSERT_TRUE(run_until(all([](Bot& b) { return b.client.state() == ClientState::ConnectedToMaster; }), 60)) << [&] {
    std::map<std::string, int> by_state;
    for (auto& b : bots) ++by_state[to_string(b->client.state())];
    std::string text;
    for (auto& [state, n] : by_state) text += state + ": " + std::to_string(n) + "; ";
    for (auto& l : server_log)
      if (l.find("welcomed") == std::string::npos) text += "\n" + l;
    return text;
  }();
  for (int r = 0; r < kRooms; ++r) bots[r * kPerRoom]->client.create_room("room" + std::to_string(r));
  ASSERT_TRUE(run_until(
      [&] {
        for (int r = 0; r < kRooms; ++r)
          if (!bots[r * kPerRoom]->client.in_room()) return false;
        return true;
      },
      30));
  for (int i = 0; i < kBots; ++i)
    if (i % kPerRoom) bots[i]->client.join_room("room" + std::to_string(i / kPerRoom));
  ASSERT_TRUE(run_until(all([](Bot& b) { return b.client.in_room() && b.client.players().size() == kPerRoom; }), 60));
  for (int i = 0; i < kBots; ++i) {
    bots[i]->avatar = bots[i]->client.instantiate("Avatar", {}, {});
    bots[i]->next_call_s = sim_s() + 0.015 * i;
  }

  // Play: each bot calls its room once a second and streams its avatar five times a second.
  std::size_t held_early = 0, held_late = 0;
  const double play_s = minutes * 60;
  const double start = sim_s();
  while (sim_s() < start + play_s) {
    double t = sim_s();
    for (auto& b : bots) {
      if (t >= b->next_call_s) {
        b->client.rpc(b->avatar, "Seq", Target::Others, {std::int32_t{b->sent++}});
        b->next_call_s += 1.0;
      }
      if (b->client.take_stream_tick(t)) b->client.send_stream(b->avatar, {Vec3{1, 0, 1}, Quat{0, 0, 0, 1}});
    }
    step();
    if (static_cast<int>((t - start) * 100) % 3000 == 0) {  // every 30 s
      auto st = server.stats();
      std::size_t held = st.buffered_bytes + st.queued_bytes;
      (t - start < play_s / 2 ? held_early : held_late) =
          std::max(t - start < play_s / 2 ? held_early : held_late, held);
    }
  }
  // Let what is in flight land.
  auto all_in = [&] {
    for (int i = 0; i < kBots; ++i) {
      int room = i / kPerRoom;
      for (int k = room * kPerRoom; k < (room + 1) * kPerRoom; ++k)
        if (k != i && bots[i]->seen.next[bots[k]->client.actor_number()] != bots[k]->sent) return false;
    }
    return true;
  };
  EXPECT_TRUE(run_until(all_in, 60)) << "calls still missing a minute after play ended";

  auto line_counters = (*proxy)->counters();
  EXPECT_GT(line_counters.lost, line_counters.in / 20) << "the line really lost datagrams";
  for (int i = 0; i < kBots; ++i) {
    const Bot& b = *bots[i];
    EXPECT_TRUE(b.client.in_room()) << "bot " << i;
    EXPECT_EQ(b.seen.disconnects, 0) << "bot " << i << " lost its link";
    EXPECT_EQ(b.seen.out_of_order, 0) << "bot " << i << " saw calls out of order, twice or missing";
    // Every call of each room mate, once: the mates' own counts, since where play stops can
    // give one of them a call more than the others.
    int room = i / kPerRoom, expected = 0;
    for (int k = room * kPerRoom; k < (room + 1) * kPerRoom; ++k)
      if (k != i) expected += bots[k]->sent;
    EXPECT_EQ(b.seen.calls, expected) << "bot " << i;
  }
  EXPECT_EQ(server.stats().dropped_peers, 0u);
  EXPECT_LE(held_late, held_early * 3 / 2 + 64 * 1024)
      << "what the server holds grew: " << held_early << " -> " << held_late;
}

}  // namespace
}  // namespace hw::services::testing
