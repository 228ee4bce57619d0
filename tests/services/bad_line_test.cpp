// A bad line between every client and the server: 250 ms round trip, 100 ms of jitter,
// 10 % loss and 2 % reordering in each direction (and 2 % duplicates, to show "exactly once"), through the UDP link
// proxy in front of real ENet. Time is simulated: ENet's clock is moved forward in steps, so seconds of play take
// milliseconds and the run is the same on a slow machine.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "net/enet_transport.hpp"
#include "net/link_simulator.hpp"
#include "net/recorder.hpp"
#include "net/room_client.hpp"
#include "services/room_server.hpp"
#include "support/gather.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

TEST(BadLine, EveryCallArrivesOnceAndInOrderAndStreamsCarryOn) {
  EnetServerSettings es;
  es.bind_address = "127.0.0.1";
  es.port = 0;
  auto transport = make_enet_server(es);
  ASSERT_TRUE(transport) << transport.error();
  InMemoryRoomDirectory directory;
  RoomServer server(**transport, directory);

  LinkConditions line{.latency_ms = 125, .jitter_ms = 50, .loss = 0.10, .duplicate = 0.02, .reorder = 0.02};
  auto proxy = UdpLinkProxy::start("127.0.0.1", (*transport)->port(), line, line, 0, 2024);
  ASSERT_TRUE(proxy) << proxy.error();

  struct Phone {
    RoomClient client;
    net::testing::Recorder rec;
  };
  std::vector<std::unique_ptr<Phone>> phones;
  for (int i = 0; i < 4; ++i) {
    phones.push_back(std::make_unique<Phone>());
    phones.back()->client.add_listener(&phones.back()->rec);
    ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string((*proxy)->port());
    cs.nickname = "p" + std::to_string(i);
    cs.bind_address = "127.61.0." + std::to_string(i + 1);
    cs.hello_timeout_s = 30;
    ASSERT_TRUE(phones.back()->client.connect(cs));
  }

  auto sim_s = [] { return enet_time_get() / 1000.0; };
  auto step = [&] {
    double t = sim_s();
    server.tick(t);
    (*proxy)->pump(t * 1000);
    for (auto& p : phones) p->client.service(t);
    (*proxy)->pump(t * 1000);
    enet_time_set(enet_time_get() + 2);  // 2 ms of line time per step
  };
  auto run_until = [&](const std::function<bool()>& done, double sim_seconds) {
    for (double end = sim_s() + sim_seconds; sim_s() < end;) {
      step();
      if (done()) return true;
    }
    return false;
  };

  ASSERT_TRUE(run_until(
      [&] {
        for (auto& p : phones)
          if (p->client.state() != ClientState::ConnectedToMaster) return false;
        return true;
      },
      20));
  Phone& a = *phones[0];
  std::vector<RoomClient*> clients;
  for (auto& p : phones) clients.push_back(&p->client);
  ASSERT_TRUE(
      test::gather_in_room(clients, "r", [&](const std::function<bool()>& done) { return run_until(done, 10); }));
  ASSERT_TRUE(run_until(
      [&] {
        for (auto& p : phones)
          if (!p->client.in_room() || p->client.players().size() != 4) return false;
        return true;
      },
      20));
  int view_a = a.client.instantiate("Avatar", {}, {});
  int view_b = phones[1]->client.instantiate("Avatar", {}, {});

  // Three seconds of play: a and b each send 20 calls a second and stream at 10 a second.
  const int kCalls = 60;
  int sent_a = 0, sent_b = 0, streamed = 0;
  double next_call = sim_s();
  while (sent_a < kCalls) {
    double t = sim_s();
    if (t >= next_call) {
      a.client.rpc(view_a, "Seq", Target::Others, {std::int32_t{sent_a++}});
      phones[1]->client.rpc(view_b, "Seq", Target::All, {std::int32_t{sent_b++}});
      next_call += 0.05;
    }
    if (a.client.take_stream_tick(t)) a.client.send_stream(view_a, {std::int32_t{streamed++}, Vec3{1, 2, 3}});
    step();
  }
  auto all_calls_in = [&] {
    for (int i = 1; i < 4; ++i) {
      // b sees its own "to all" calls at once, so every one of them counts both senders.
      std::size_t want = kCalls * 2u;
      if (phones[i]->rec.rpcs.size() < want) return false;
    }
    return a.rec.rpcs.size() >= static_cast<std::size_t>(kCalls);
  };
  ASSERT_TRUE(run_until(all_calls_in, 30)) << "calls still missing after 30 s of line time: " << [&] {
    std::string s;
    for (auto& p : phones) s += std::to_string(p->rec.rpcs.size()) + (p->client.in_room() ? " " : "(out) ");
    return s;
  }();
  run_until([] { return false; }, 2);  // anything duplicated would have shown up by now

  for (std::size_t i = 0; i < phones.size(); ++i) {
    std::map<int, std::vector<int>> by_sender;
    for (const auto& r : phones[i]->rec.rpcs) by_sender[r.sender].push_back(std::get<std::int32_t>(r.args[0]));
    std::vector<int> expected(kCalls);
    for (int k = 0; k < kCalls; ++k) expected[k] = k;
    if (i != 0) { EXPECT_EQ(by_sender[a.client.actor_number()], expected) << "phone " << i << ", calls from a"; }
    EXPECT_EQ(by_sender[phones[1]->client.actor_number()], expected) << "phone " << i << ", calls from b";
  }
  for (int i = 1; i < 4; ++i) {
    const auto& s = phones[i]->rec.streams;
    EXPECT_GE(s.size(), static_cast<std::size_t>(streamed) / 2) << "phone " << i;
    for (std::size_t k = 1; k < s.size(); ++k)
      EXPECT_LT(std::get<std::int32_t>(s[k - 1].second[0]), std::get<std::int32_t>(s[k].second[0]))
          << "streams never go back";
  }
  for (auto& p : phones) EXPECT_TRUE(p->client.in_room());
  EXPECT_GT(a.client.ping_ms(), 150);
  auto line_counters = (*proxy)->counters();
  EXPECT_GT(line_counters.lost, line_counters.in / 20) << "the line really lost datagrams";
  EXPECT_GT(line_counters.reordered, 0u);
}

}  // namespace
}  // namespace hw::services::testing
