// The OpenAL back end plays each voice at its volume times its mixer gain, and follows a
// change of either while the voice plays. Runs on OpenAL Soft's null device, so no sound
// card is needed; skipped when even that cannot open.
#include "frontend/openal_audio.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "support/phone.hpp"

namespace hw::frontend {
namespace {

void write_tone(const std::string& path) {
  const std::uint32_t rate = 8000, samples = 800;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + samples * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i % 16) < 8 ? 8000 : -8000));
}

TEST(OpenAlAudio, VoiceGainIsVolumeTimesMixerGainAndFollowsChanges) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  test::TempDir dir;
  write_tone((dir.path() / "tone.wav").string());
  Logger log = Logger::silent();
  OpenAlAudio audio(dir.path().string(), log);
  if (!audio.has_device()) GTEST_SKIP() << "no OpenAL device, not even the null one";
  engine::audio::Voice v;
  v.source = 7;
  v.clip = engine::audio::make_clip("tone", 0.1f);
  v.loop = true;
  v.volume = 0.8f;
  v.mix_gain = 0.5f;
  audio.play(v, 0.0);
  EXPECT_NEAR(audio.source_gain(7), 0.4f, 1e-4f);
  v.mix_gain = 0.0f;  // music turned all the way down
  audio.update_source(v);
  EXPECT_NEAR(audio.source_gain(7), 0.0f, 1e-4f);
  v.mix_gain = 1.0f;
  v.volume = 1.0f;
  audio.update_source(v);
  EXPECT_NEAR(audio.source_gain(7), 1.0f, 1e-4f);
  audio.stop(7);
  EXPECT_FLOAT_EQ(audio.source_gain(7), -1.0f);
}

}  // namespace
}  // namespace hw::frontend
