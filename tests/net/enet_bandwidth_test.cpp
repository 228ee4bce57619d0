// A peer that connects or leaves costs the server's other peers nothing. ENet re-sends its
// bandwidth limits to every connected peer at the next once-a-second throttle after any
// connect or disconnect: a datagram to each of them in one service, which on a node of a
// thousand players is a tick of several milliseconds that every relayed message waits behind.
// Our host sets no limits, so those datagrams only repeat what each handshake said.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/enet_transport.hpp"

namespace hw::net {
namespace {

using Clock = std::chrono::steady_clock;

struct Quiet : ServerTransport::Handler {
  std::size_t connected = 0, gone = 0;
  void on_connect(PeerId, const std::string&) override { ++connected; }
  void on_receive(PeerId, std::uint8_t, ByteView) override {}
  void on_disconnect(PeerId, bool) override { ++gone; }
};

struct Client : ClientTransport::Handler {
  std::unique_ptr<ClientTransport> t;
  bool connected = false;
  void on_connected() override { connected = true; }
  void on_receive(std::uint8_t, ByteView) override {}
  void on_disconnected() override {}
  void service() {
    t->service(*this);
    t->flush();
  }
};

TEST(EnetServerBandwidth, APeerComingOrGoingSendsTheOthersNothing) {
  EnetServerSettings s;
  s.bind_address = "127.0.0.1";
  s.port = 0;
  auto made = make_enet_server(s);
  ASSERT_TRUE(made) << made.error();
  ServerTransport& server = **made;
  Quiet side;
  std::vector<std::unique_ptr<Client>> clients;
  auto connect = [&](int i) {
    EnetClientSettings cs;
    cs.port = server.port();
    cs.bind_address = "127.62.0." + std::to_string(i + 1);
    clients.push_back(std::make_unique<Client>());
    clients.back()->t = make_enet_client(cs);
    ASSERT_TRUE(clients.back()->t->connect());
  };
  // Services everyone for `s_long`; the most datagrams the server sent in one round.
  auto run_for = [&](double s_long) {
    std::uint64_t most = 0;
    for (auto until = Clock::now() + std::chrono::duration<double>(s_long); Clock::now() < until;) {
      std::uint64_t before = server.stats().packets_sent;
      server.service(side, 0);
      server.flush();
      most = std::max(most, server.stats().packets_sent - before);
      for (auto& c : clients) c->service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return most;
  };

  // Arriving 12 ms apart, their keep-alives do not line up: a round answers a few of them.
  constexpr int kPeers = 40;
  for (int i = 0; i < kPeers; ++i) {
    connect(i);
    run_for(0.012);
  }
  run_for(1.2);  // past the throttle after the last of them
  ASSERT_EQ(side.connected, std::size_t(kPeers));

  connect(kPeers);
  clients.front()->t->disconnect();
  std::uint64_t most = run_for(1.5);  // the throttle after the change, and the keep-alives after it
  EXPECT_EQ(side.connected, std::size_t(kPeers + 1));
  EXPECT_EQ(side.gone, 1u);
  EXPECT_LT(most, std::uint64_t(kPeers / 2)) << "one round sent a datagram to nearly every peer";
}

}  // namespace
}  // namespace hw::net
