// Connecting: where the client goes, and how it fails when it cannot get there.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/enet_transport.hpp"
#include "net/recorder.hpp"
#include "net/room_client.hpp"

namespace hw::net {
namespace {

TEST(Connect, NoServerEndsInConnectFailedWithinTheTimeout) {
  std::uint16_t port = 0;
  {
    EnetServerSettings s;
    s.bind_address = "127.0.0.1";
    s.port = 0;
    auto server = make_enet_server(s);  // take a free port, then free it again
    ASSERT_TRUE(server);
    port = (*server)->port();
  }
  RoomClient client;
  testing::Recorder rec;
  client.add_listener(&rec);
  ClientSettings cs;
  cs.address = "127.0.0.1:" + std::to_string(port);
  cs.connect_timeout_ms = 200;
  ASSERT_TRUE(client.connect(cs));
  EXPECT_EQ(client.state(), ClientState::Connecting);
  auto t0 = std::chrono::steady_clock::now();
  while (client.state() != ClientState::Disconnected &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
    client.service(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(rec.disconnect_cause, DisconnectCause::ConnectFailed);
  EXPECT_FALSE(rec.has("connected"));
}

TEST(Connect, UnknownRegionsAndBadAddressesAreRefusedUpFront) {
  std::vector<std::string> lines;
  RoomClient client(Logger([&](const LogLine& l) { lines.emplace_back(l.text); }));
  ClientSettings cs;
  cs.region = "mars";
  EXPECT_FALSE(client.connect(cs));
  // The region is now a known one, so this refusal must come from the port: 99999 is above the
  // 16-bit maximum of 65535.
  cs.region = "eu";
  cs.address = "127.0.0.1:99999";
  EXPECT_FALSE(client.connect(cs));
  EXPECT_EQ(client.state(), ClientState::Disconnected);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("no server address for region 'mars'"), std::string::npos);
  EXPECT_NE(lines[1].find("bad port"), std::string::npos);
}

}  // namespace
}  // namespace hw::net
