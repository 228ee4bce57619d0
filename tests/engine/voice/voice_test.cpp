// Voice: the codec keeps a tone's pitch, the jitter buffer plays, conceals and drops as its
// rules say, and the world's voice system sends only while its switch is on and plays each
// speaker at its avatar with the listener's mute and volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/voice/jitter_buffer.hpp"
#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_codec.hpp"
#include "engine/voice/voice_pipeline.hpp"
#include "engine/voice/voice_system.hpp"
#include "support/room.hpp"

namespace hw::engine::voice {
namespace {

using test::Phone;
using test::RoomFixture;

TEST(VoiceCodec, A440HzToneComesBackAt440HzIn40BytesAFrame) {
  VoiceEncoder enc;
  VoiceDecoder dec;
  ASSERT_TRUE(enc.ok() && dec.ok());
  Samples tone = make_tone(440, 1.0), out, pcm;
  std::vector<std::uint8_t> packet;
  for (std::size_t at = 0; at + kFrameSamples <= tone.size(); at += kFrameSamples) {
    ASSERT_TRUE(enc.encode(std::span(tone).subspan(at, kFrameSamples), packet));
    EXPECT_EQ(packet.size(), 40u);  // 16 kbit/s, constant
    ASSERT_TRUE(dec.decode(packet, pcm));
    out.insert(out.end(), pcm.begin(), pcm.end());
  }
  EXPECT_NEAR(zero_crossing_hz(std::span(out).subspan(2 * kFrameSamples)), 440.0, 3.0);
  // Garbage from the network is concealed, never read past.
  std::vector<std::uint8_t> junk(300, 0xFF);
  EXPECT_FALSE(dec.decode(junk, pcm));
  EXPECT_EQ(pcm.size(), static_cast<std::size_t>(kFrameSamples));
}

// Packets arrive at given times; the buffer is pulled every 5 ms. What it gives, one letter
// per tick: F a frame (followed by its sequence number), C concealed.
std::string playout(const std::vector<std::pair<double, int>>& arrivals, JitterStats* stats = nullptr) {
  JitterBuffer jb;
  std::string out;
  std::size_t next = 0;
  std::vector<std::uint8_t> packet;
  for (double t = 0; t < 1.0; t += 0.005) {
    while (next < arrivals.size() && arrivals[next].first <= t + 1e-9) {
      std::uint8_t byte = static_cast<std::uint8_t>(arrivals[next].second);
      jb.push(t, static_cast<std::uint16_t>(arrivals[next].second), std::span(&byte, 1));
      ++next;
    }
    for (;;) {
      std::uint16_t seq = 0;
      auto o = jb.pull(t, packet, &seq);
      if (o == JitterBuffer::Out::Nothing) break;
      out += o == JitterBuffer::Out::Frame ? "F" + std::to_string(packet[0]) : "C";
      out += ' ';
    }
  }
  if (stats) *stats = jb.stats();
  return out;
}

TEST(JitterBuffer, PlaysConcealsAndDropsByItsRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, int>> arrivals;
    const char* expected;
  };
  const Case cases[] = {
      {"in order, then the talk ends: three concealed, then idle", {{0.0, 0}, {0.02, 1}, {0.04, 2}}, "F0 F1 F2 C C C "},
      {"a lost packet between two that came is concealed",
       {{0.0, 0}, {0.02, 1}, {0.06, 3}, {0.08, 4}},
       "F0 F1 C F3 F4 C C C "},
      {"order restored within the delay", {{0.0, 1}, {0.01, 0}, {0.04, 2}}, "F0 F1 F2 C C C "},
      {"a duplicate plays once", {{0.0, 0}, {0.005, 0}, {0.02, 1}}, "F0 F1 C C C "},
      {"a packet after its frame was concealed is late and dropped",
       {{0.0, 0}, {0.02, 1}, {0.06, 3}, {0.09, 2}},
       "F0 F1 C F3 C C C "},
      {"a new spurt after the idle starts its own clock", {{0.0, 0}, {0.5, 40}, {0.52, 41}}, "F0 C C C F40 F41 C C C "},
      {"sequence numbers wrap", {{0.0, 65535}, {0.02, 0}}, "F255 F0 C C C "},
  };
  for (const Case& c : cases) EXPECT_EQ(playout(c.arrivals), c.expected) << c.what;
  JitterStats st;
  playout({{0.0, 0}, {0.005, 0}, {0.02, 1}, {0.06, 3}, {0.09, 2}}, &st);
  EXPECT_EQ(st.duplicates, 1u);
  EXPECT_EQ(st.late, 1u);
  EXPECT_EQ(st.played, 3u);
}

TEST(JitterBuffer, AQueuePastItsCapDropsItsOldestFrames) {
  JitterBuffer jb({.delay_s = 0.04, .max_frames = 4, .max_conceal = 3});
  std::uint8_t b = 1;
  for (int i = 0; i < 10; ++i) jb.push(0, static_cast<std::uint16_t>(i), std::span(&b, 1));
  EXPECT_EQ(jb.queued(), 4u);
  EXPECT_EQ(jb.stats().overflow, 6u);
  std::vector<std::uint8_t> p;
  std::uint16_t seq = 0;
  EXPECT_EQ(jb.pull(0.04, p, &seq), JitterBuffer::Out::Frame);
  EXPECT_EQ(seq, 6);
}

TEST(WavMicrophone, PlaysTheFileOnTheClockOnlyWhileOnAndReadsWavFiles) {
  test::TempDir dir;
  Samples tone = make_tone(440, 0.5);
  ASSERT_TRUE(write_wav(dir.file("tone.wav"), tone));
  auto mic = WavMicrophone::open(dir.file("tone.wav"));
  ASSERT_TRUE(mic) << mic.error();
  Samples got;
  EXPECT_EQ((*mic)->read(1.0, got), 0u);  // off: nothing captured
  ASSERT_TRUE((*mic)->start(1.0));
  EXPECT_EQ((*mic)->read(1.1, got), 1600u);
  EXPECT_EQ(got[100], tone[100]);
  (*mic)->stop();
  EXPECT_EQ((*mic)->read(5.0, got), 0u);
  EXPECT_FALSE(WavMicrophone::open(dir.file("missing.wav")));
}

struct Talkers {
  RoomFixture room{0.01f};
  Phone& a = room.add_phone("alice");
  Phone& b = room.add_phone("bob");
  VoiceSystem& va = VoiceSystem::of(a.world());
  VoiceSystem& vb = VoiceSystem::of(b.world());
  int actor_a = 0;
  Talkers() {
    for (Phone* p : {&a, &b})
      p->world().templates().add("Talker", [](World& w) -> GameObject& {
        auto& o = w.create_object("Talker");
        o.add_component<NetworkView>();
        o.add_component<VoiceSpeaker>();
        return o;
      });
    EXPECT_TRUE(room.gather({&a, &b}, "talk"));
    actor_a = room.client(a).actor_number();
    va.set_microphone(std::make_unique<WavMicrophone>(make_tone(440, 1.0)));
  }
  std::uint64_t heard() { return vb.recorder()->frames(actor_a); }
};

TEST(VoiceSystem, SendsOnlyWhileTheSwitchIsOnAndPlaysTheSpeakerAtItsAvatar) {
  Talkers t;
  NetworkSystem::of(t.a.world()).instantiate("Talker", Vec3{5, 0, 2}, Quat{1, 0, 0, 0});
  t.room.run(1.0);
  EXPECT_EQ(t.va.frames_sent(), 0u);
  EXPECT_FALSE(t.va.microphone()->capturing());
  EXPECT_EQ(t.heard(), 0u);

  t.va.set_transmit(true);
  t.room.run(1.0);
  EXPECT_TRUE(t.va.microphone()->capturing());
  EXPECT_GE(t.va.frames_sent(), 48u);
  EXPECT_GE(t.heard(), 45u);
  EXPECT_TRUE(t.vb.speaking(t.actor_a));
  EXPECT_TRUE(t.va.speaking(t.actor_a));
  const auto* track = t.vb.recorder()->track(t.actor_a);
  EXPECT_NEAR(zero_crossing_hz(std::span(track->samples).subspan(track->samples.size() / 2)), 440.0, 5.0);
  EXPECT_TRUE(track->last.spatial);
  EXPECT_NEAR(track->last.position.x, 5.0f, 1e-3);
  EXPECT_NEAR(track->last.position.z, 2.0f, 1e-3);

  t.va.set_transmit(false);
  t.room.run(0.5);
  std::uint64_t after_off = t.heard();
  std::uint64_t sent_off = t.va.frames_sent();
  t.room.run(1.0);
  EXPECT_EQ(t.va.frames_sent(), sent_off);
  EXPECT_EQ(t.heard(), after_off);
  EXPECT_FALSE(t.vb.speaking(t.actor_a));
  EXPECT_FALSE(t.va.microphone()->capturing());
}

TEST(VoiceSystem, AMutedSpeakerIsNotPlayedButStillShowsSpeakingAndVolumeAndFlatVoiceReachTheOutput) {
  Talkers t;
  t.vb.settings().spatial = false;
  t.vb.set_volume(t.actor_a, 0.4f);
  t.va.set_transmit(true);
  t.room.run(0.5);
  const auto* track = t.vb.recorder()->track(t.actor_a);
  ASSERT_NE(track, nullptr);
  EXPECT_FALSE(track->last.spatial);
  EXPECT_FLOAT_EQ(track->last.volume, 0.4f);
  t.vb.set_volume(t.actor_a, 9.0f);
  EXPECT_FLOAT_EQ(t.vb.volume(t.actor_a), 2.0f);

  t.vb.set_muted(t.actor_a, true);
  std::uint64_t before = t.heard();
  t.room.run(0.5);
  EXPECT_EQ(t.heard(), before);
  EXPECT_TRUE(t.vb.speaking(t.actor_a));
  t.vb.set_muted(t.actor_a, false);
  t.room.run(0.3);
  EXPECT_GT(t.heard(), before + 10);
}

}  // namespace
}  // namespace hw::engine::voice
