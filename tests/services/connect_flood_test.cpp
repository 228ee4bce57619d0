// Connect floods against the real server over loopback ENet: forged sources (no valid
// cookie) and half-open handshakes (a real cookie, then silence) do not lock an honest
// player out, and forged sources are sent nothing.
#include <random>

#include "forged_connect.hpp"
#include "loopback_fixture.hpp"

namespace hw::services::testing {
namespace {

TEST_F(LoopbackRoom, ForgedSourceConnectsGetNoSlotAndNoReplyWhileAnHonestPlayerConnects) {
  RoomServerSettings s;
  s.max_peers = 16;  // 80 ENet slots: without cookies a few dozen forged connects fill them
  s.log_summary_interval_s = 0.5;
  start_server(s);
  std::mt19937 rng(7);
  std::size_t reflected = 0, sent = 0;
  bool honest_started = false;
  Phone* honest = nullptr;
  for (int batch = 0; batch < 10; ++batch) {
    std::vector<std::unique_ptr<UdpSocket>> socks;
    for (int i = 0; i < 200; ++i) {
      auto sock = std::make_unique<UdpSocket>(address_in(9, batch * 200 + i));
      ASSERT_TRUE(sock->ok());
      auto d = enet_connect_datagram(rng(), rng());
      sock->send_to(server_->port(), d.data(), d.size());
      sent += d.size();
      socks.push_back(std::move(sock));
    }
    if (!honest_started) {
      honest_started = true;
      phones_.push_back(std::make_unique<Phone>());
      honest = phones_.back().get();
      auto cs = client_settings("honest");
      cs.bind_address = "127.8.0.1";
      ASSERT_TRUE(honest->client.connect(cs));
    }
    settle(0.05);
    for (auto& sock : socks) reflected += sock->drain();
  }
  ASSERT_TRUE(run_until([&] { return honest->client.state() == net::ClientState::ConnectedToMaster; }, 5));
  EXPECT_EQ(reflected, 0u) << "of " << sent << " bytes of forged connects";
  ASSERT_TRUE(run_until([&] { return server_logged("connection attempts refused before a slot"); }, 3));
}

TEST_F(LoopbackRoom, HalfOpenHandshakesAreResetSoAnHonestPlayerGetsIn) {
  RoomServerSettings s;
  s.max_peers = 16;
  start_server(s);
  // Real cookies, real connects, and then never a word: they fill the handshake table.
  std::vector<std::unique_ptr<UdpSocket>> silent;
  std::size_t sent = 0, received = 0;
  for (int i = 0; i < 120; ++i) {
    auto sock = std::make_unique<UdpSocket>(address_in(11, i));
    ASSERT_TRUE(sock->ok());
    auto cookie = fetch_cookie(*sock, server_->port());
    ASSERT_TRUE(cookie);
    auto d = enet_connect_datagram(1000 + i, *cookie);
    sock->send_to(server_->port(), d.data(), d.size());
    sent += net::kCookieRequestBytes + d.size();
    silent.push_back(std::move(sock));
  }
  double t0 = now();
  Phone& honest = phone_from("honest", "127.8.0.2");
  EXPECT_TRUE(run_until([&] { return honest.client.state() == net::ClientState::ConnectedToMaster; }, 8));
  EXPECT_LT(now() - t0, 8.0);
  for (auto& sock : silent) received += sock->drain();
  // Each silent peer hears its cookie and a verify (and its retries until the reset).
  EXPECT_LE(received, 6 * sent) << "bounded by the 2.5 s handshake reset";
}

}  // namespace
}  // namespace hw::services::testing
