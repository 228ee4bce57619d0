// The directory renews a node's rooms at an even pace instead of all in one tick, and the
// rooms live on in Redis all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cluster_fixture.hpp"
#include "services/cluster/redis_directory.hpp"

namespace hw::services::cluster {
namespace {

struct PaceCase {
  std::size_t rooms;
  double poll_s;
  std::size_t even_share;  // rooms * poll_s / period, rounded up
};

TEST(RefreshPacer, ARoundRenewsEveryRoomOnceAtAnEvenPace) {
  for (const PaceCase& c :
       {PaceCase{336, 0.001, 1}, PaceCase{3000, 0.001, 3}, PaceCase{5, 0.01, 1}, PaceCase{1000, 0.25, 250}}) {
    SCOPED_TRACE(std::to_string(c.rooms) + " rooms polled every " + std::to_string(c.poll_s) + " s");
    RefreshPacer pacer(1.0);
    EXPECT_EQ(pacer.due(10.0, c.rooms), 0u) << "the first poll starts the clock";
    std::size_t total = 0, most = 0;
    int polls = static_cast<int>(1.0 / c.poll_s + 0.5);
    for (int i = 1; i <= polls; ++i) {
      std::size_t n = pacer.due(10.0 + i * c.poll_s, c.rooms);
      total += n;
      most = std::max(most, n);
    }
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(c.rooms), 1.0);
    EXPECT_LE(most, c.even_share + 1) << "one more for a fraction carried over";
  }
}

TEST(RefreshPacer, AStallOwesOneRoundAndNoMore) {
  RefreshPacer pacer(1.0);
  pacer.due(0, 300);
  EXPECT_EQ(pacer.due(3.5, 300), 300u);
  EXPECT_LE(pacer.due(3.501, 300), 1u);
  // A clock that goes back, or a node with no rooms, starts again rather than paying a debt.
  EXPECT_EQ(pacer.due(1.0, 300), 0u);
  pacer.due(2.0, 0);
  EXPECT_LE(pacer.due(2.01, 300), 3u);
}

// A real Redis: rooms whose time-to-live is a fraction of the run stay listed while their
// renewals are spread, including after some are released in the middle of a round (the
// round goes on after a name that is gone).
TEST(RedisDirectoryRefresh, SpreadRenewalsKeepEveryRoomPastItsTimeToLive) {
  const char* redis = test::redis_server_binary();
  if (!redis) GTEST_SKIP() << "redis-server is not installed";
  auto dir = std::filesystem::temp_directory_path() / ("hw-refresh-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int port = test::free_port(SOCK_STREAM);
  test::Process server(
      {redis, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no"},
      dir / "redis.log");
  for (int i = 0; i < 500 && !test::tcp_accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(test::tcp_accepts(port));

  RedisDirectorySettings s;
  s.link.port = port;
  s.prefix = "hwtest:";
  s.ttl_s = 1.0;
  s.refresh_s = 0.33;
  s.listing_s = 0.05;
  std::vector<std::string> lines;
  RedisDirectory d(s, Logger([&](const LogLine& l) { lines.push_back(l.text); }, LogLevel::Warning));
  auto t0 = std::chrono::steady_clock::now();
  auto now = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  auto run_for = [&](double s_long) {
    for (double until = now() + s_long; now() < until;) {
      d.poll(now());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  auto listed = [&] {
    std::set<std::string> names;
    for (const auto& e : d.listing()) names.insert(e.name);
    return names;
  };

  for (int i = 0; i < 500 && !d.available(); ++i) run_for(0.01);
  ASSERT_TRUE(d.available());
  const int kRooms = 40;
  int claimed = 0;
  for (int i = 0; i < kRooms; ++i)
    d.claim(DirectoryEntry{"room-" + std::to_string(100 + i), "node-a", 1, 4, true, true, 0, "127.0.0.1:5055"},
            [&](DirectoryResult r) { claimed += r == DirectoryResult::Ok; });
  run_for(0.5);
  ASSERT_EQ(claimed, kRooms);

  run_for(0.6);  // past the claims' time-to-live
  for (int i = 0; i < kRooms; i += 3) d.release("room-" + std::to_string(100 + i), "node-a");
  run_for(1.5);
  std::set<std::string> want;
  for (int i = 0; i < kRooms; ++i)
    if (i % 3 != 0) want.insert("room-" + std::to_string(100 + i));
  EXPECT_EQ(listed(), want);
  EXPECT_TRUE(lines.empty()) << lines.front();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hw::services::cluster
