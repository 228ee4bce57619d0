// The OpenAL voice output: each speaker streams from its own source, starts once two frames
// are queued, stands where the placement says (mirrored into OpenAL's frame) or flat at the
// listener, plays at the chosen volume, and never queues more than 200 ms. OpenAL Soft's
// null device: no sound card needed; skipped when even that cannot open.
#include "frontend/openal_voice.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_codec.hpp"
#include "frontend/openal_audio.hpp"
#include "support/phone.hpp"

namespace hw::frontend {
namespace {

TEST(OpenAlVoice, ASpeakerStreamsFromItsPlaceAtItsVolumeWithABoundedQueue) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  test::TempDir dir;
  Logger log = Logger::silent();
  OpenAlAudio audio(dir.path().string(), log);  // makes the context
  if (!audio.has_device()) GTEST_SKIP() << "no OpenAL device, not even the null one";
  OpenAlVoiceOutput out;
  auto tone = engine::voice::make_tone(440, 1.0);
  std::span<const std::int16_t> frame(tone.data(), engine::voice::kFrameSamples);
  engine::voice::VoicePlacement at{{3, 1, 4}, true, 0.5f};
  out.play(2, frame, at);
  EXPECT_FALSE(out.state(2).playing) << "one frame is not enough to start on";
  out.play(2, frame, at);
  auto st = out.state(2);
  EXPECT_TRUE(st.playing);
  EXPECT_FALSE(st.relative);
  EXPECT_FLOAT_EQ(st.gain, 0.5f);
  EXPECT_FLOAT_EQ(st.position.x, 3);
  EXPECT_FLOAT_EQ(st.position.z, -4);  // left-handed engine, right-handed OpenAL
  out.place(2, {{0, 0, 0}, false, 1.5f});
  st = out.state(2);
  EXPECT_TRUE(st.relative);
  EXPECT_FLOAT_EQ(st.gain, 1.5f);
  for (int i = 0; i < 30; ++i) out.play(2, frame, at);  // far faster than the device plays
  EXPECT_LE(out.state(2).queued, 10);
  EXPECT_FALSE(out.state(3).exists);
  out.stop(2);
  EXPECT_FALSE(out.state(2).playing);
}

}  // namespace
}  // namespace hw::frontend
