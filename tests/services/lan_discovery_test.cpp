// LAN discovery against the real embedded server on loopback: unicast to 127.0.0.1 runs the
// same code as the broadcast a client sends on a real network.
#include "net/lan_discovery.hpp"

#include <gtest/gtest.h>

#include "loopback_fixture.hpp"

namespace hw::services::testing {
namespace {

class LanDiscovery : public LoopbackRoom {
 protected:
  void SetUp() override {
    start_server({}, [](EmbeddedServerSettings& s) {
      s.lan = true;
      s.lan_port = 0;  // any free port: tests run side by side
      s.lan_name = "Kitchen PC";
    });
    ASSERT_NE(server_->lan_port(), 0);
  }

  // Datagrams that come back to `sock` within `seconds`.
  std::vector<net::Bytes> answers(net::UdpSocket& sock, double seconds = 0.3) {
    std::vector<net::Bytes> got;
    run_until(
        [&] {
          while (auto d = sock.receive()) got.push_back(d->bytes);
          return false;
        },
        seconds);
    return got;
  }
};

TEST_F(LanDiscovery, ABrowserListsTheHostedGameWithItsRoomsPlayersAndPing) {
  in_room("a", "r1", true);
  in_room("b", "r1");
  in_room("c", "r2", true);
  net::LanBrowser browser("hushwood");
  ASSERT_TRUE(browser.open("127.0.0.1"));
  ASSERT_TRUE(browser.search(now(), "127.0.0.1", server_->lan_port()));
  ASSERT_TRUE(run_until([&] {
    browser.poll(now());
    return !browser.servers().empty();
  }));
  const net::LanServer& s = browser.servers()[0];
  EXPECT_EQ(s.name, "Kitchen PC");
  EXPECT_EQ(s.host, "127.0.0.1");
  EXPECT_EQ(s.room_port, server_->port());
  EXPECT_EQ(s.rooms, 2);
  EXPECT_EQ(s.players, 3);
  EXPECT_GE(s.ping_ms, 0);
  EXPECT_LT(s.ping_ms, 1000);
  // A new search forgets the old list and finds it again.
  ASSERT_TRUE(browser.search(now(), "127.0.0.1", server_->lan_port()));
  EXPECT_TRUE(browser.servers().empty());
  EXPECT_TRUE(run_until([&] {
    browser.poll(now());
    return browser.servers().size() == 1;
  }));
}

TEST_F(LanDiscovery, ForgedOrOversizedRequestsGetNoAnswerAndAnAnswerIsNeverLargerThanTheRequest) {
  net::UdpSocket sock;
  ASSERT_TRUE(sock.open("127.0.0.1", 0));
  net::Bytes good = net::encode_lan_request({42, "hushwood"});
  struct Case {
    const char* what;
    net::Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte more", good});
  cases.back().bytes.push_back(0);
  cases.push_back({"a kilobyte", net::Bytes(1024, 0)});
  cases.push_back({"one byte short", net::Bytes(good.begin(), good.end() - 1)});
  cases.push_back({"wrong magic", good});
  cases.back().bytes[0] = 'X';
  cases.push_back({"other version", good});
  cases.back().bytes[4] = 9;
  cases.push_back({"padding not zero", good});
  cases.back().bytes.back() = 1;
  cases.push_back({"app id longer than the datagram holds", good});
  cases.back().bytes[13] = 200;
  cases.push_back({"another application", net::encode_lan_request({42, "othergame"})});
  for (const Case& c : cases) {
    ASSERT_TRUE(sock.send_to("127.0.0.1", server_->lan_port(), c.bytes)) << c.what;
    EXPECT_TRUE(answers(sock, 0.15).empty()) << c.what;
  }
  ASSERT_TRUE(sock.send_to("127.0.0.1", server_->lan_port(), good));
  auto got = answers(sock);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_LE(got[0].size(), good.size());
  auto a = net::decode_lan_answer(got[0]);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->nonce, 42u);
}

TEST_F(LanDiscovery, OneAddressGetsAFewAnswersASecondNotOneARequest) {
  net::UdpSocket sock;
  ASSERT_TRUE(sock.open("127.0.0.9", 0));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(sock.send_to("127.0.0.1", server_->lan_port(), net::encode_lan_request({7, "hushwood"})));
  auto burst = answers(sock);
  EXPECT_GE(burst.size(), 1u);
  EXPECT_LE(burst.size(), 5u);  // burst of 4, plus what a slow machine refills meanwhile
  // Another address has its own allowance.
  net::UdpSocket other;
  ASSERT_TRUE(other.open("127.0.0.10", 0));
  ASSERT_TRUE(other.send_to("127.0.0.1", server_->lan_port(), net::encode_lan_request({8, "hushwood"})));
  EXPECT_EQ(answers(other).size(), 1u);
}

}  // namespace
}  // namespace hw::services::testing
