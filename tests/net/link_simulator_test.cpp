/*
 * Drives the simulator with made-up millisecond times, so no test waits for real. Datagrams are
 * pushed with a send time and collected by pop_due once their delay has passed.
 */
#include "net/link_simulator.hpp"

#include <gtest/gtest.h>

namespace hw::net {
namespace {

// Sends n one-byte-counter datagrams, one per ms, and drains the line completely.
std::vector<int> run(LinkSimulator& sim, int n) {
  std::vector<Bytes> out;
  for (int i = 0; i < n; ++i) {
    // Low byte first, so counters above 255 stay distinct: 300 travels as 44 and 1 and is read
    // back as 44 + 256.
    std::uint8_t b[2] = {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8)};
    sim.push(i, ByteView(b, 2));
    sim.pop_due(i, out);
  }
  sim.pop_due(1e9, out);
  std::vector<int> seen;
  for (const Bytes& b : out) seen.push_back(b[0] | (b[1] << 8));
  return seen;
}

TEST(LinkSimulator, LatencyDelaysDeliveryAndJitterAloneKeepsOrder) {
  LinkSimulator sim({.latency_ms = 50, .jitter_ms = 20});
  std::uint8_t b = 1;
  sim.push(0, ByteView(&b, 1));
  std::vector<Bytes> out;
  // 50 ms with 20 ms of jitter either way gives 30 to 70, so 29 is too early and 71 is late
  // enough.
  sim.pop_due(29, out);
  EXPECT_TRUE(out.empty());
  sim.pop_due(71, out);
  EXPECT_EQ(out.size(), 1u);

  LinkSimulator jittery({.latency_ms = 50, .jitter_ms = 40}, 7);
  // Sends are 1 ms apart but jitter reaches 40 ms, so independent delays would swap neighbours.
  auto seen = run(jittery, 1000);
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(LinkSimulator, LossDuplicatesAndReorderingHappenAtTheirRates) {
  LinkSimulator sim({.latency_ms = 10, .jitter_ms = 5, .loss = 0.1, .duplicate = 0.05, .reorder = 0.02}, 42);
  auto seen = run(sim, 10000);
  const auto& c = sim.counters();
  EXPECT_NEAR(static_cast<double>(c.lost) / 10000, 0.1, 0.02);
  EXPECT_NEAR(static_cast<double>(c.duplicated) / 10000, 0.05, 0.015);
  EXPECT_GT(c.reordered, 100u);
  EXPECT_EQ(seen.size(), 10000 - c.lost + c.duplicated);
  int inversions = 0;
  // The comparison is strict, so a duplicate right behind its twin does not count.
  for (std::size_t i = 1; i < seen.size(); ++i) inversions += seen[i] < seen[i - 1];
  EXPECT_GT(inversions, 50);
}

}  // namespace
}  // namespace hw::net
