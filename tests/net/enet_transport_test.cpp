// The ENet transports over loopback: what a server queues beyond a peer's window arrives
// whole and in order, and a reliable message is not resent while its peer is only a little
// late to answer.
#include "net/enet_transport.hpp"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace hw::net {
namespace {

using Clock = std::chrono::steady_clock;

Bytes numbered(std::uint32_t n, std::size_t size) {
  Bytes b(size, std::uint8_t(n));
  std::memcpy(b.data(), &n, sizeof n);
  return b;
}

struct ServerSide : ServerTransport::Handler {
  std::vector<PeerId> peers, gone;
  std::vector<std::uint32_t> got;
  void on_connect(PeerId p, const std::string&) override { peers.push_back(p); }
  void on_receive(PeerId, std::uint8_t, ByteView b) override {
    std::uint32_t n = 0;
    if (b.size() >= sizeof n) std::memcpy(&n, b.data(), sizeof n);
    got.push_back(n);
  }
  void on_disconnect(PeerId p, bool) override { gone.push_back(p); }
};

struct ClientSide : ClientTransport::Handler {
  std::unique_ptr<ClientTransport> t;
  bool connected = false, disconnected = false;
  std::vector<std::uint32_t> reliable;  // the numbers of what came on the control channel, in order
  int unreliable = 0;
  void on_connected() override { connected = true; }
  void on_receive(std::uint8_t channel, ByteView b) override {
    if (channel != kChannelControl) {
      ++unreliable;
      return;
    }
    std::uint32_t n = 0;
    if (b.size() >= sizeof n) std::memcpy(&n, b.data(), sizeof n);
    reliable.push_back(n);
  }
  void on_disconnected() override { disconnected = true; }
  void service() {
    t->service(*this);
    t->flush();
  }
};

class EnetPair : public ::testing::Test {
 protected:
  void start(const EnetSessionTimeouts& session, int clients,
             std::size_t max_window = EnetServerSettings{}.max_window_bytes) {
    EnetServerSettings s;
    s.bind_address = "127.0.0.1";
    s.port = 0;
    s.session = session;
    s.max_window_bytes = max_window;
    auto made = make_enet_server(s);
    ASSERT_TRUE(made) << made.error();
    server_ = std::move(*made);
    for (int i = 0; i < clients; ++i) {
      EnetClientSettings cs;
      cs.port = server_->port();
      cs.bind_address = "127.61.0." + std::to_string(i + 1);
      cs.session = session;
      clients_.push_back(std::make_unique<ClientSide>());
      clients_.back()->t = make_enet_client(cs);
      ASSERT_TRUE(clients_.back()->t->connect());
    }
    ASSERT_TRUE(pump([&] { return side_.peers.size() == std::size_t(clients); }, all()));
    ASSERT_TRUE(pump(
        [&] {
          for (auto& c : clients_)
            if (!c->connected) return false;
          return true;
        },
        all()));
  }
  std::vector<ClientSide*> all() {
    std::vector<ClientSide*> v;
    for (auto& c : clients_) v.push_back(c.get());
    return v;
  }
  // Services the server and `awake` until `done`, for at most five seconds.
  bool pump(const std::function<bool()>& done, const std::vector<ClientSide*>& awake) {
    for (auto t0 = Clock::now(); Clock::now() - t0 < std::chrono::seconds(5);) {
      server_->service(side_, 0);
      server_->flush();
      for (ClientSide* c : awake) c->service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  std::unique_ptr<ServerTransport> server_;
  ServerSide side_;
  std::vector<std::unique_ptr<ClientSide>> clients_;
};

std::vector<std::uint32_t> one_to(std::uint32_t n) {
  std::vector<std::uint32_t> v(n);
  for (std::uint32_t i = 0; i < n; ++i) v[i] = i + 1;
  return v;
}

// Far more than a window (ENet's largest is 64 KB) queued at once for three peers: one
// reads, one reads only after the server closes it, one is aborted.
TEST_F(EnetPair, WhatIsQueuedBeyondTheWindowArrivesWholeAndInOrderAndCloseSendsItFirst) {
  start({}, 3);
  constexpr std::uint32_t kCalls = 3000;
  constexpr std::size_t kBytes = 200;
  std::vector<PeerId> to = side_.peers;
  for (std::uint32_t i = 1; i <= kCalls; ++i) {
    ASSERT_EQ(server_->send_many(to, kChannelControl, numbered(i, kBytes)), 3u);
    if (i % 100 == 0) server_->send_many(to, kChannelStream, numbered(0, 40));
  }
  server_->flush();
  for (PeerId p : to) EXPECT_GE(server_->queued_bytes(p), kCalls * kBytes) << "nothing was acknowledged yet";

  ClientSide& reader = *clients_[0];
  ClientSide& late = *clients_[1];
  ClientSide& aborted = *clients_[2];
  ASSERT_TRUE(pump([&] { return reader.reliable.size() >= kCalls && server_->queued_bytes(to[0]) == 0; }, {&reader}));
  EXPECT_EQ(reader.reliable, one_to(kCalls));
  EXPECT_GT(reader.unreliable, 0);
  EXPECT_EQ(server_->queued_bytes(to[1]), kCalls * kBytes) << "held, sent or not, until acknowledged";

  server_->abort(to[2], {});
  server_->disconnect(to[1]);
  ASSERT_TRUE(pump([&] { return late.disconnected && aborted.disconnected; }, {&reader, &late, &aborted}));
  EXPECT_EQ(late.reliable, one_to(kCalls)) << "a close sends what was queued first";
  EXPECT_LT(aborted.reliable.size(), std::size_t(kCalls));
  EXPECT_TRUE(pump([&] { return side_.gone.size() == 2; }, {&reader}));
  EXPECT_TRUE(reader.connected);
}

// A peer that has taken a lot is sent up to the window setting in one pass, past ENet's own
// 64 KB ceiling when the setting allows it (and held to the setting when it is ENet's).
TEST_F(EnetPair, APeerThatTakesWhatItIsSentGetsTheWholeWindowOfTheSetting) {
  struct Case {
    std::size_t window;
    std::size_t at_least, at_most;  // bytes on the wire in the one pass
  };
  constexpr std::size_t kEnetCeiling = 64 * 1024;
  for (Case c : {Case{kEnetCeiling, 32 * 1024, kEnetCeiling * 11 / 10}, Case{256 * 1024, kEnetCeiling * 3 / 2, 0}}) {
    SCOPED_TRACE("window " + std::to_string(c.window));
    clients_.clear();
    side_ = {};
    start({}, 1, c.window);
    ClientSide& client = *clients_[0];
    PeerId peer = side_.peers[0];
    constexpr std::size_t kBytes = 1000;
    std::uint32_t n = 0;
    for (; n < 400; ++n) server_->send(peer, kChannelControl, numbered(n + 1, kBytes));
    ASSERT_TRUE(pump([&] { return client.reliable.size() == n && server_->queued_bytes(peer) == 0; }, {&client}));
    auto t0 = Clock::now();  // the window is re-set at least every 100 ms
    ASSERT_TRUE(pump([&] { return Clock::now() - t0 > std::chrono::milliseconds(150); }, {&client}));

    std::uint64_t before = server_->stats().bytes_sent;
    for (std::uint32_t end = n + 600; n < end; ++n) server_->send(peer, kChannelControl, numbered(n + 1, kBytes));
    server_->flush();
    std::size_t sent = server_->stats().bytes_sent - before;
    EXPECT_GE(sent, c.at_least);
    if (c.at_most) { EXPECT_LE(sent, c.at_most); }
    ASSERT_TRUE(pump([&] { return client.reliable.size() == n; }, {&client}));
    EXPECT_EQ(client.reliable, one_to(n));
  }
}

// ENet's clock is moved by hand here, so that "late" is exact however slow the machine.
// After a warm-up that brings the measured round trip down to a few milliseconds, one side
// sends a reliable message and the other stays silent for 60 ms: under the floor nothing is
// resent; with the floor off ENet's own estimate resends. Either way it arrives once.
TEST_F(EnetPair, AReliableMessageIsNotResentToAPeerLessLateThanTheFloor) {
  struct Case {
    int floor_ms;
    bool from_server;
    bool resent;
  };
  for (Case c : {Case{100, true, false}, Case{100, false, false}, Case{0, true, true}, Case{0, false, true}}) {
    SCOPED_TRACE(std::string("floor ") + std::to_string(c.floor_ms) + (c.from_server ? " server" : " client"));
    clients_.clear();
    side_ = {};
    EnetSessionTimeouts session;
    session.min_retransmit_ms = c.floor_ms;
    start(session, 1);
    ClientSide& client = *clients_[0];
    PeerId peer = side_.peers[0];
    auto step = [&](bool server_awake, bool client_awake) {
      enet_time_set(enet_time_get() + 1);
      if (server_awake) {
        server_->service(side_, 0);
        server_->flush();
      }
      if (client_awake) client.service();
    };
    for (std::uint32_t i = 1; i <= 200; ++i) {  // each answered within the millisecond
      server_->send(peer, kChannelControl, numbered(i, 8));
      client.t->send(kChannelControl, numbered(i, 8));
      step(true, true);
      step(true, true);
    }
    for (int i = 0; i < 20; ++i) step(true, true);
    ASSERT_EQ(client.reliable.size(), 200u);
    ASSERT_EQ(side_.got.size(), 200u);

    std::uint64_t before = c.from_server ? server_->stats().packets_sent : client.t->stats().packets_sent;
    if (c.from_server) server_->send(peer, kChannelControl, numbered(7777, 8));
    else client.t->send(kChannelControl, numbered(7777, 8));
    for (int i = 0; i < 60; ++i) step(c.from_server, !c.from_server);
    std::uint64_t sent = (c.from_server ? server_->stats().packets_sent : client.t->stats().packets_sent) - before;
    EXPECT_EQ(sent > 1, c.resent) << sent << " datagrams";

    for (int i = 0; i < 20; ++i) step(true, true);
    const auto& got = c.from_server ? client.reliable : side_.got;
    EXPECT_EQ(std::count(got.begin(), got.end(), 7777u), 1);
  }
}

}  // namespace
}  // namespace hw::net
