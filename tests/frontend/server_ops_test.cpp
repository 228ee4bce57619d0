// Operating the real hushwood-server: its metrics page moves with what players do, and its
// admin console acts on live players (kick, ban, close, broadcast, graceful shutdown).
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

// What a room client heard of the server's notices and of its own end.
struct Ears : net::RoomListener {
  std::vector<std::string> notices;
  net::DisconnectCause cause = net::DisconnectCause::None;
  int code = 0;
  std::string detail;
  void on_server_notice(const std::string& text) override { notices.push_back(text); }
  void on_disconnected(net::DisconnectCause c, int k, const std::string& d) override {
    cause = c;
    code = k;
    detail = d;
  }
};

constexpr const char* kToken = "7f3c9a1e5b2d4f60a8c7e9b1";

class ServerOps : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.path() / "token", std::string(kToken) + "\n");
    write_file(dir_.path() / "wrong-token", "not-the-token-at-all\n");
    socket_ = (dir_.path() / "admin.sock").string();
    server_ = std::make_unique<LoopbackServer>(
        dir_.path(), ServerOptions{.args = {"--metrics", "127.0.0.1:0", "--admin-socket", socket_, "--admin-token-file",
                                            dir_.file("token")}});
    ASSERT_TRUE(server_->ready()) << server_->why_not();
    port_ = server_->port();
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

  // `hushwood-server admin COMMAND...` with the right token (or `token_file`): exit code and output.
  std::pair<int, std::string> admin(const std::vector<std::string>& command, const std::string& token_file = "token") {
    std::vector<std::string> argv{
        program_path("hushwood-server").string(), "admin", "--socket", socket_, "--token-file",
        (dir_.path() / token_file).string()};
    argv.insert(argv.end(), command.begin(), command.end());
    Child c(argv, dir_.path(), "admin");
    std::optional<int> code;
    // The server answers between its ticks; keep the clients stepping meanwhile.
    run_until([&] { return (code = c.wait(0)).has_value(); }, 15);
    return {code.value_or(-1), c.out()};
  }

  TempDir dir_;
  std::string socket_;
  int port_ = 0, metrics_port_ = 0;
  std::unique_ptr<LoopbackServer> server_;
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

TEST_F(ServerOps, TheAdminSocketIsTheOwnersAloneAndAWrongTokenIsRefused) {
  struct stat st {};
  ASSERT_EQ(::stat(socket_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the tests run as root: the bits are what keeps others out
  auto [code, out] = admin({"rooms"}, "wrong-token");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "error wrong token\n");
  auto [ok_code, ok_out] = admin({"rooms"});
  EXPECT_EQ(ok_code, 0) << ok_out;
  EXPECT_EQ(ok_out, "ok 0 rooms\n");
  auto [bad, bad_out] = admin({"launch", "rockets"});
  EXPECT_EQ(bad, 1);
  EXPECT_NE(bad_out.find("error unknown command launch"), std::string::npos);
}

TEST_F(ServerOps, KickBanCloseBroadcastAndAGracefulShutdownOnLivePlayers) {
  net::RoomClient a, b;
  Ears ea, eb;
  a.add_listener(&ea);
  b.add_listener(&eb);
  clients_ = {&a, &b};
  auto connect = [&](net::RoomClient& c, const std::string& nick, int n) {
    EXPECT_TRUE(c.connect(settings(nick, n)));
    return run_until([&] { return c.state() == net::ClientState::ConnectedToMaster; });
  };
  ASSERT_TRUE(connect(a, "alice", 1));
  ASSERT_TRUE(connect(b, "bob", 2));
  auto step_until = [&](const std::function<bool()>& d) { return run_until(d); };
  ASSERT_TRUE(gather_in_room({&a, &b}, "31337", step_until));

  auto [rc, rooms] = admin({"rooms"});
  EXPECT_EQ(rc, 0);
  EXPECT_NE(rooms.find("room 31337 players 2/"), std::string::npos) << rooms;
  auto [pc, players] = admin({"players"});
  EXPECT_NE(players.find("\"alice\" 127.0.70.1"), std::string::npos) << players;
  EXPECT_NE(players.find("\"bob\" 127.0.70.2"), std::string::npos) << players;

  // A broadcast reaches both.
  auto [bc, told] = admin({"broadcast", "Maintenance at noon"});
  EXPECT_EQ(told, "ok told 2 players\n");
  ASSERT_TRUE(run_until([&] { return !ea.notices.empty() && !eb.notices.empty(); }));
  EXPECT_EQ(ea.notices[0], "Maintenance at noon");

  // A kick drops bob with the operator's reason; alice stays.
  auto [kc, kicked] = admin({"kick", "31337", std::to_string(b.actor_number()), "spamming"});
  EXPECT_EQ(kc, 0) << kicked;
  ASSERT_TRUE(run_until([&] { return eb.cause != net::DisconnectCause::None; }));
  EXPECT_EQ(eb.code, net::code::kKicked);
  EXPECT_NE(eb.detail.find("spamming"), std::string::npos) << eb.detail;
  EXPECT_TRUE(a.in_room());

  // A ban keeps bob's address out until it expires (0.05 min = 3 s), saying why.
  auto [nc, banned] = admin({"ban", "address", "127.0.70.2", "0.05", "cooling off"});
  EXPECT_EQ(nc, 0) << banned;
  eb = Ears{};
  b.add_listener(&eb);
  ASSERT_TRUE(b.connect(settings("bob", 2)));
  ASSERT_TRUE(run_until([&] { return eb.cause != net::DisconnectCause::None; }));
  // Before its welcome a peer hears no more bytes than it sent, so the reason may be cut: the
  // code says it all.
  EXPECT_EQ(eb.code, net::code::kBanned);
  auto [lc, bans] = admin({"bans"});
  EXPECT_NE(bans.find("address 127.0.70.2 for "), std::string::npos) << bans;
  EXPECT_NE(bans.find("cooling off"), std::string::npos) << bans;
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  ASSERT_TRUE(connect(b, "bob", 2)) << "still banned after the ban ran out";

  // Closing the room puts alice out, with the operator's words.
  auto [cc, closed] = admin({"close", "31337", "end of the night"});
  EXPECT_EQ(cc, 0) << closed;
  ASSERT_TRUE(run_until([&] { return ea.cause != net::DisconnectCause::None; }));
  EXPECT_EQ(ea.code, net::code::kRoomClosedByOperator);
  EXPECT_NE(ea.detail.find("end of the night"), std::string::npos);
  EXPECT_EQ(admin({"rooms"}).second, "ok 0 rooms\n");

  // A graceful shutdown: every player is told first, then dropped as the server stops.
  net::RoomClient c;
  Ears ec;
  c.add_listener(&ec);
  clients_.push_back(&c);
  ASSERT_TRUE(connect(c, "carol", 3));
  auto [sc, stopping] = admin({"shutdown", "1", "new version"});
  EXPECT_EQ(stopping, "ok shutting down in 1 s\n");
  ASSERT_TRUE(
      run_until([&] { return ec.cause != net::DisconnectCause::None && eb.cause != net::DisconnectCause::None; }));
  ASSERT_EQ(ec.notices.size(), 1u);
  EXPECT_EQ(ec.notices[0], "The server shuts down in 1 s: new version");
  EXPECT_EQ(ec.code, net::code::kShuttingDown);
  EXPECT_EQ(eb.code, net::code::kShuttingDown);
  auto exit = server_->wait(10);
  ASSERT_TRUE(exit);
  EXPECT_EQ(*exit, 0);
}

}  // namespace
}  // namespace hw::test
