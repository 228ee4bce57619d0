// Voice over the real server on loopback ENet, with the speaker's line 50 ms long one way
// and losing 10 % of its datagrams both ways: a 440 Hz tone spoken into one phone comes out
// of the other's decoder at 440 Hz, concealing little beyond what the line lost, and
// nothing at all arrives while the speaker's switch is off. Simulated ENet time, one thread.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_system.hpp"
#include "net/enet_transport.hpp"
#include "net/link_simulator.hpp"
#include "services/room_server.hpp"
#include "support/gather.hpp"

namespace hw::engine::voice {
namespace {

TEST(VoiceLoopback, AToneThroughALossyDelayedLineComesOutAt440HzAndNothingWhileOff) {
  net::EnetServerSettings es;
  es.bind_address = "127.0.0.1";
  es.port = 0;
  auto transport = net::make_enet_server(es);
  ASSERT_TRUE(transport) << transport.error();
  services::InMemoryRoomDirectory directory;
  services::RoomServer server(**transport, directory);
  net::LinkConditions line{.latency_ms = 50, .loss = 0.10};
  auto proxy = net::UdpLinkProxy::start("127.0.0.1", (*transport)->port(), line, line, 0, 7);
  ASSERT_TRUE(proxy) << proxy.error();

  World speaker_world(WorldSettings{.name = "a"}), listener_world(WorldSettings{.name = "b"});
  net::RoomClient& a = NetworkSystem::of(speaker_world).client();
  net::RoomClient& b = NetworkSystem::of(listener_world).client();
  VoiceSystem& va = VoiceSystem::of(speaker_world);
  VoiceSystem& vb = VoiceSystem::of(listener_world);
  va.set_microphone(std::make_unique<WavMicrophone>(make_tone(440, 2.0)));
  int concealed = 0, voiced = 0;
  vb.on_played = [&](int, std::uint16_t, bool c, double) { ++(c ? concealed : voiced); };

  net::ClientSettings cs;
  cs.hello_timeout_s = 30;
  cs.address = "127.0.0.1:" + std::to_string((*proxy)->port());  // the speaker is behind the bad line
  cs.bind_address = "127.63.0.1";
  ASSERT_TRUE(a.connect(cs));
  cs.address = "127.0.0.1:" + std::to_string((*transport)->port());
  cs.bind_address = "127.63.0.2";
  ASSERT_TRUE(b.connect(cs));

  auto sim_s = [] { return enet_time_get() / 1000.0; };
  // ENet's clock also runs on between steps: the worlds step by what it moved, so that
  // their time and the line's stay one.
  double last_s = sim_s();
  auto step = [&] {
    double t = sim_s();
    server.tick(t);
    (*proxy)->pump(t * 1000);
    auto dt = static_cast<float>(t - last_s);
    last_s = t;
    speaker_world.step(dt);
    listener_world.step(dt);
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
  auto run = [&](double s) { run_until([] { return false; }, s); };
  ASSERT_TRUE(run_until([&] { return a.is_connected() && b.is_connected(); }, 20));
  std::vector<net::RoomClient*> clients{&a, &b};
  ASSERT_TRUE(
      test::gather_in_room(clients, "voice", [&](const std::function<bool()>& done) { return run_until(done, 10); }));

  // Off: nothing captured, nothing on the line.
  run(1.0);
  EXPECT_EQ(va.frames_sent(), 0u);
  EXPECT_EQ(vb.stats(a.actor_number()), nullptr);

  va.set_transmit(true);
  run(4.0);
  va.set_transmit(false);
  run(0.5);  // the line and the buffer drain
  std::uint64_t sent = va.frames_sent();
  ASSERT_GE(sent, 195u);  // 4 s of 20 ms frames, the first one 20 ms after the switch
  const JitterStats* st = vb.stats(a.actor_number());
  ASSERT_NE(st, nullptr);
  std::uint64_t lost = sent - st->received;
  EXPECT_GT(lost, sent / 20) << "the line should have lost some";
  EXPECT_LT(lost, sent / 5);
  int frames = voiced + concealed;
  EXPECT_LE(concealed - static_cast<int>(lost), frames / 10)
      << concealed << " concealed, " << lost << " lost, " << frames << " played";
  const auto* track = vb.recorder()->track(a.actor_number());
  ASSERT_NE(track, nullptr);
  // The steady middle of the talk, clear of its start and its fade-out.
  std::span<const std::int16_t> middle(track->samples.data() + kSampleRate / 2, 3 * kSampleRate);
  EXPECT_NEAR(zero_crossing_hz(middle), 440.0, 8.0);

  // Off again: the speaker sends nothing and the listener gets nothing.
  std::uint64_t received = st->received + st->late + st->duplicates;
  std::uint64_t heard = vb.recorder()->frames(a.actor_number());
  run(1.5);
  EXPECT_EQ(va.frames_sent(), sent);
  EXPECT_EQ(st->received + st->late + st->duplicates, received);
  EXPECT_EQ(vb.recorder()->frames(a.actor_number()), heard);
  EXPECT_FALSE(vb.speaking(a.actor_number()));
}

}  // namespace
}  // namespace hw::engine::voice
