// Operating the real hushwood-server: its metrics page moves with what players do.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "net/room_client.hpp"
#include "processes.hpp"
#include "support/gather.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// The body of GET path from 127.0.0.1:port, or "" when nothing answers.
std::string http_get(int port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  std::string out;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    std::string req = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    (void)!::write(fd, req.data(), req.size());
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto body = out.find("\r\n\r\n");
  return body == std::string::npos ? "" : out.substr(body + 4);
}

// The value of a sample line "name{labels} value", or -1.
double sample(const std::string& text, const std::string& series) {
  auto at = text.find("\n" + series + " ");
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + series.size() + 2));
}

class ServerOps : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = free_udp_port();
    ASSERT_NE(port_, 0);
    server_ = std::make_unique<Child>(
        std::vector<std::string>{program_path("hushwood-server").string(), "--port", std::to_string(port_), "--bind",
                                 "127.0.0.1", "--metrics", "127.0.0.1:0"},
        dir_.path(), "server");
    ASSERT_TRUE(server_->wait_for_output("listening on", 30, true)) << server_->err();
    std::smatch m;
    std::string err = server_->err();
    ASSERT_TRUE(std::regex_search(err, m, std::regex("metrics on http://127\\.0\\.0\\.1:([0-9]+)/metrics"))) << err;
    metrics_port_ = std::stoi(m[1]);
  }

  net::ClientSettings settings(const std::string& nick, int n) {
    net::ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string(port_);
    cs.nickname = nick;
    cs.bind_address = "127.0.70." + std::to_string(n);
    return cs;
  }
  bool run_until(const std::function<bool()>& done, double timeout_s = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (std::chrono::steady_clock::now() < end) {
      double t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      for (auto* c : clients_) c->service(t);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Waits until a scrape satisfies `ok` (the page is sampled once a second).
  std::string scrape_until(const std::function<bool(const std::string&)>& ok) {
    std::string text;
    run_until(
        [&] {
          text = http_get(metrics_port_, "/metrics");
          return ok(text);
        },
        10);
    return text;
  }

  TempDir dir_;
  int port_ = 0, metrics_port_ = 0;
  std::unique_ptr<Child> server_;
  std::vector<net::RoomClient*> clients_;
};

TEST_F(ServerOps, TheMetricsPageMovesWithAScriptedRoom) {
  std::string idle = scrape_until([](const std::string& t) { return !t.empty(); });
  EXPECT_EQ(sample(idle, "hushwood_rooms"), 0) << idle;
  EXPECT_EQ(sample(idle, "hushwood_peers"), 0);
  EXPECT_NE(idle.find("# TYPE hushwood_tick_seconds summary"), std::string::npos);
  EXPECT_NE(idle.find("hushwood_tick_seconds{quantile=\"0.99\"}"), std::string::npos);

  net::RoomClient a, b;
  clients_ = {&a, &b};
  ASSERT_TRUE(a.connect(settings("a", 1)));
  ASSERT_TRUE(b.connect(settings("b", 2)));
  ASSERT_TRUE(run_until([&] {
    return a.state() == net::ClientState::ConnectedToMaster && b.state() == net::ClientState::ConnectedToMaster;
  }));
  ASSERT_TRUE(gather_in_room({&a, &b}, "31337", [&](const std::function<bool()>& d) { return run_until(d); }));
  // A join of a room that does not exist is a failed request, counted by its reason.
  net::RoomClient c;
  clients_.push_back(&c);
  ASSERT_TRUE(c.connect(settings("c", 3)));
  ASSERT_TRUE(run_until([&] { return c.state() == net::ClientState::ConnectedToMaster; }));
  ASSERT_TRUE(c.join_room("99999"));
  std::string busy = scrape_until([](const std::string& t) {
    return sample(t, "hushwood_rooms") == 1 && sample(t, "hushwood_players") == 2 &&
           sample(t, "hushwood_request_failures_total{reason=\"room_not_found\"}") == 1;
  });
  EXPECT_EQ(sample(busy, "hushwood_rooms"), 1) << busy;
  EXPECT_EQ(sample(busy, "hushwood_peers"), 3);
  EXPECT_GT(sample(busy, "hushwood_messages_in_total"), sample(idle, "hushwood_messages_in_total"));
  EXPECT_GT(sample(busy, "hushwood_bytes_in_total"), 0);
  EXPECT_GT(sample(busy, "hushwood_tick_seconds_count"), sample(idle, "hushwood_tick_seconds_count"));

  a.disconnect();
  b.disconnect();
  std::string after = scrape_until([](const std::string& t) { return sample(t, "hushwood_rooms") == 0; });
  EXPECT_EQ(sample(after, "hushwood_rooms"), 0) << after;
  EXPECT_EQ(http_get(metrics_port_, "/"), "");  // only the metrics page is served
}

}  // namespace
}  // namespace hw::test
