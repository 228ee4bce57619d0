// The OpenAL back end plays each voice at its volume times its mixer gain, and follows a
// change of either while the voice plays. Runs on OpenAL Soft's null device, so no sound
// card is needed; skipped when even that cannot open.
#include "frontend/openal_audio.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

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

TEST(OpenAlAudio, GeneratedClipsPlayByNameAndRoomsSwitchTheReverb) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  test::TempDir dir;  // no WAV files at all: every sound comes from the clip source
  Logger log(LogSink{}, LogLevel::Info);
  log.set_capture(true);
  OpenAlAudio audio(dir.path().string(), log);
  if (!audio.has_device()) GTEST_SKIP() << "no OpenAL device, not even the null one";
  auto tone = std::make_shared<engine::audio::PcmClip>();
  tone->samples.assign(22050, 0);
  for (std::size_t i = 0; i < tone->samples.size(); ++i) tone->samples[i] = std::int16_t((i % 50) < 25 ? 9000 : -9000);
  int asked = 0;
  audio.set_clip_source([&](const std::string& name) -> engine::audio::PcmRef {
    ++asked;
    return name == "wind" ? tone : nullptr;
  });
  engine::audio::Voice v;
  v.source = 3;
  v.clip = engine::audio::make_clip("wind", 1.0f);
  v.loop = true;
  audio.play(v, 0.0);
  audio.play(v, 0.1);  // the buffer is made once
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(audio.now_playing(), std::vector<std::string>{"wind"});
  EXPECT_EQ(audio.take_started(), (std::map<std::string, int>{{"wind", 2}}));
  EXPECT_TRUE(audio.take_started().empty());

  v.source = 4;
  v.clip = engine::audio::make_clip("nothing_makes_this", 1.0f);
  audio.play(v, 0.2);
  EXPECT_EQ(audio.now_playing(), std::vector<std::string>{"wind"});
  bool warned = false;
  for (auto& l : log.captured()) warned |= l.text.find("\"nothing_makes_this\" not found") != std::string::npos;
  EXPECT_TRUE(warned);

  if (!audio.has_reverb()) GTEST_SKIP() << "this OpenAL has no effects";
  audio.set_environment("room");
  EXPECT_EQ(audio.environment(), "room");
  audio.set_environment("cathedral");
  EXPECT_EQ(audio.environment(), "") << "an unknown room plays dry";
  audio.set_environment("");
  EXPECT_EQ(audio.environment(), "");
}

}  // namespace
}  // namespace hw::frontend
