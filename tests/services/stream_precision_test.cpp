// State streams travel quantised (docs/protocol.md, "Encoding"): what the copies
// rebuild must stay within the stated error, a position outside the level bounds is held at
// the bound and said, and a lossy line only delays a value, never leaves it wrong.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "net/enet_transport.hpp"
#include "net/link_simulator.hpp"
#include "net/recorder.hpp"
#include "net/room_client.hpp"
#include "net/stream_quantise.hpp"
#include "services/room_server.hpp"
#include "support/gather.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

double angle_degrees(const Quat& a, const Quat& b) {
  double dot = std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w);
  return 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / 3.14159265358979;
}

// Owner to server and server to every copy: the values are encoded twice on their way.
Values through_the_relay(const Values& sent) {
  auto up = decode_client(encode(ClientMessage(StreamMsg{1001, sent})));
  EXPECT_TRUE(up);
  if (!up) return {};
  auto down = decode_server(encode(ServerMessage(StreamDataMsg{1, 1001, std::get<StreamMsg>(*up).values})));
  EXPECT_TRUE(down);
  if (!down) return {};
  return std::get<StreamDataMsg>(*down).values;
}

TEST(StreamPrecision, RandomPosesWithinTheBoundsComeBackWithinTheStatedError) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> xz(kStreamBounds.min.x, kStreamBounds.max.x);
  std::uniform_real_distribution<float> y(kStreamBounds.min.y, kStreamBounds.max.y);
  std::normal_distribution<float> n(0, 1);
  double worst_mm = 0, worst_deg = 0;
  for (int i = 0; i < 5000; ++i) {
    Vec3 p{xz(rng), y(rng), xz(rng)};
    Quat q{n(rng), n(rng), n(rng), n(rng)};
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = {q.x / len, q.y / len, q.z / len, q.w / len};
    Values got = through_the_relay({p, q, 0.25f, std::int32_t{-7}, true, std::string("walk")});
    ASSERT_EQ(got.size(), 6u);
    Vec3 gp = std::get<Vec3>(got[0]);
    worst_mm = std::max(
        {worst_mm, 1000.0 * std::fabs(gp.x - p.x), 1000.0 * std::fabs(gp.y - p.y), 1000.0 * std::fabs(gp.z - p.z)});
    worst_deg = std::max(worst_deg, angle_degrees(std::get<Quat>(got[1]), q));
    EXPECT_EQ(std::get<float>(got[2]), 0.25f);  // other kinds travel exactly
    EXPECT_EQ(std::get<std::int32_t>(got[3]), -7);
    EXPECT_EQ(std::get<bool>(got[4]), true);
    EXPECT_EQ(std::get<std::string>(got[5]), "walk");
  }
  EXPECT_LE(worst_mm, 1.0);
  EXPECT_LE(worst_deg, kMaxRotationErrorDegrees);
  // The bounds hold the trap zone's target, the far corner of the shipped levels.
  Vec3 target = std::get<Vec3>(through_the_relay({Vec3{65, -18, -167}})[0]);
  EXPECT_NEAR(target.x, 65, 0.001);
  EXPECT_NEAR(target.y, -18, 0.001);
  EXPECT_NEAR(target.z, -167, 0.001);
}

TEST(StreamPrecision, APositionOutsideTheBoundsIsHeldAtTheBoundNotWrapped) {
  struct Case {
    Vec3 sent, expected;
  };
  const Case cases[] = {
      {{600, 0, 0}, {512, 0, 0}},
      {{-513, -129, 513}, {-512, -128, 512}},
      {{0, 1e9f, -1e9f}, {0, 128, -512}},
  };
  for (const Case& c : cases) {
    Values v{c.sent};
    EXPECT_EQ(clamp_stream_values(v), 1);
    Vec3 got = std::get<Vec3>(through_the_relay({c.sent})[0]);
    EXPECT_NEAR(got.x, c.expected.x, 0.001) << c.sent.x;
    EXPECT_NEAR(got.y, c.expected.y, 0.001) << c.sent.y;
    EXPECT_NEAR(got.z, c.expected.z, 0.001) << c.sent.z;
  }
  Values inside{Vec3{511, 127, -511}};
  EXPECT_EQ(clamp_stream_values(inside), 0);
}

// Against an acknowledged baseline the unchanged values are left out: a bit each.
TEST(StreamPrecision, LeftOutValuesCostABitAndComeBackFlagged) {
  Values full{Vec3{1, 2, 3}, Quat{}, 0.5f, 0.25f};
  StreamMsg delta{1001, {Vec3{1, 2, 4}, false, false, 0.75f}, 9, 2, 0b0110};
  Bytes whole = encode(ClientMessage(StreamMsg{1001, full, 9}));
  Bytes left_out = encode(ClientMessage(delta));
  EXPECT_LT(left_out.size() + 8, whole.size());
  auto back = decode_client(left_out);
  ASSERT_TRUE(back) << back.error().what;
  auto& m = std::get<StreamMsg>(*back);
  EXPECT_EQ(m.tick, 9);
  EXPECT_EQ(m.baseline_age, 2);
  EXPECT_EQ(m.omitted, 0b0110u);
  EXPECT_EQ(std::get<Vec3>(m.values[0]), (Vec3{1, 2, 4}));
  EXPECT_EQ(std::get<float>(m.values[3]), 0.75f);
}

// A stream's padding bits are part of its one encoding; a forged message is refused whole.
TEST(StreamPrecision, MalformedStreamBitsAreRefused) {
  Bytes b = encode(ClientMessage(StreamMsg{5, {Vec3{1, 2, 3}}}));
  Bytes padded = b;
  padded.back() |= 0x80;  // 61 bits in 8 bytes: the top bits are padding
  EXPECT_FALSE(decode_client(padded));
  Bytes cut(b.begin(), b.end() - 1);
  EXPECT_FALSE(decode_client(cut));
  EXPECT_TRUE(decode_client(b));
}

TEST(StreamPrecision, OverALossyLineAValueThatChangesOnceIsRightOnTheCopyWithinASecond) {
  EnetServerSettings es;
  es.bind_address = "127.0.0.1";
  es.port = 0;
  auto transport = make_enet_server(es);
  ASSERT_TRUE(transport) << transport.error();
  InMemoryRoomDirectory directory;
  RoomServer server(**transport, directory);
  LinkConditions line{.latency_ms = 40, .jitter_ms = 10, .loss = 0.10};
  auto proxy = UdpLinkProxy::start("127.0.0.1", (*transport)->port(), line, line, 0, 99);
  ASSERT_TRUE(proxy) << proxy.error();

  std::vector<std::string> warnings;
  RoomClient owner(Logger([&](const LogLine& l) {
    if (l.level == LogLevel::Warning) warnings.push_back(l.text);
  }));
  RoomClient viewer;
  net::testing::Recorder rec;
  viewer.add_listener(&rec);
  ClientSettings cs;
  cs.address = "127.0.0.1:" + std::to_string((*proxy)->port());
  cs.hello_timeout_s = 30;
  cs.bind_address = "127.62.0.1";
  ASSERT_TRUE(owner.connect(cs));
  cs.bind_address = "127.62.0.2";
  ASSERT_TRUE(viewer.connect(cs));

  auto sim_s = [] { return enet_time_get() / 1000.0; };
  auto step = [&] {
    double t = sim_s();
    server.tick(t);
    (*proxy)->pump(t * 1000);
    owner.service(t);
    viewer.service(t);
    (*proxy)->pump(t * 1000);
    enet_time_set(enet_time_get() + 5);
  };
  auto run_until = [&](const std::function<bool()>& done, double sim_seconds) {
    for (double end = sim_s() + sim_seconds; sim_s() < end;) {
      step();
      if (done()) return true;
    }
    return false;
  };
  ASSERT_TRUE(run_until([&] { return owner.is_connected() && viewer.is_connected(); }, 20));
  std::vector<RoomClient*> clients{&owner, &viewer};
  ASSERT_TRUE(
      test::gather_in_room(clients, "s", [&](const std::function<bool()>& done) { return run_until(done, 10); }));
  int view = owner.instantiate("Avatar", {}, {});
  ASSERT_NE(view, 0);

  Vec3 pos{1, 2, 3};
  float blend = 0;
  auto stream_for = [&](double seconds) {
    for (double end = sim_s() + seconds; sim_s() < end;) {
      if (owner.take_stream_tick(sim_s())) owner.send_stream(view, {pos, Quat{}, blend});
      step();
    }
  };
  auto copy_matches = [&] {
    if (rec.streams.empty()) return false;
    const Values& v = rec.streams.back().second;
    Vec3 p = std::get<Vec3>(v[0]);
    return std::fabs(p.x - pos.x) <= 0.001f && std::fabs(p.y - pos.y) <= 0.001f && std::fabs(p.z - pos.z) <= 0.001f &&
           std::get<float>(v[2]) == blend;
  };
  stream_for(2);
  ASSERT_TRUE(copy_matches());

  // Over many changes the line loses some deliveries; each change still lands within a second.
  int changes = 0;
  for (int i = 0; i < 20; ++i) {
    pos = {float(10 + i), -18.5f, -160.25f - float(i)};
    blend = 0.05f * float(i);
    double changed_at = sim_s();
    double right_at = -1;
    for (double end = changed_at + 1.5; sim_s() < end;) {
      if (owner.take_stream_tick(sim_s())) owner.send_stream(view, {pos, Quat{}, blend});
      step();
      if (right_at < 0 && copy_matches()) right_at = sim_s();
    }
    ASSERT_GE(right_at, 0) << "change " << i << " never arrived";
    EXPECT_LE(right_at - changed_at, 1.0) << "change " << i;
    EXPECT_TRUE(copy_matches()) << "change " << i << " did not hold";
    ++changes;
  }
  EXPECT_EQ(changes, 20);
  EXPECT_TRUE(warnings.empty());

  // Leaving the bounds is said once, not every tick, and the copy sees the bound.
  pos = {700, 0, 0};
  stream_for(1);
  int said = 0;
  for (auto& w : warnings) said += w.find("outside the level bounds") != std::string::npos;
  EXPECT_EQ(said, 1);
  ASSERT_FALSE(rec.streams.empty());
  EXPECT_NEAR(std::get<Vec3>(rec.streams.back().second[0]).x, 512, 0.001);
}

}  // namespace
}  // namespace hw::services::testing
