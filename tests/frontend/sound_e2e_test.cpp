// End to end: the real client's sound, windowed under a virtual display with OpenAL Soft
// writing what it mixes to a WAV file instead of a sound card. The menu plays its drone; a
// solo match plays the wind and crickets, the avatar's steps on the grass, boards in the
// house (where the room rings), and the recording is not silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// RMS (0..1) of a 16-bit PCM WAV's samples over [from_s, to_s) (negative: counted from the
// end); -1 when it is not such a file.
double wav_rms(const std::string& path, double from_s, double to_s) {
  std::string bytes = read_file(path);
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return -1;
  auto u16 = [&](std::size_t at) {
    return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8;
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // Walk the chunks to "fmt " and "data".
  unsigned channels = 0, rate = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    std::size_t size = u32(at + 4);
    if (id == "fmt ") {
      channels = u16(at + 10);
      rate = u32(at + 12);
      bits = u16(at + 22);
    } else if (id == "data") {
      if (bits != 16 || channels == 0 || rate == 0) return -1;
      // The writer may not have patched the size of a file still being written.
      std::size_t end = std::min(bytes.size(), size == 0 || size == 0xffffffffu ? bytes.size() : at + 8 + size);
      std::size_t frame = channels * 2, data = at + 8, frames = (end - data) / frame;
      auto frame_at = [&](double t) {
        double f = t < 0 ? double(frames) + t * rate : t * rate;
        return data + std::size_t(std::clamp(f, 0.0, double(frames))) * frame;
      };
      std::size_t start = frame_at(from_s), stop = frame_at(to_s);
      double e = 0;
      std::size_t n = 0;
      for (std::size_t i = start; i + 1 < stop; i += 2, ++n) {
        double s = std::int16_t(u16(i)) / 32768.0;
        e += s * s;
      }
      return n ? std::sqrt(e / double(n)) : 0.0;
    }
    at += 8 + size + (size & 1);
  }
  return -1;
}

TEST(SoundE2E, MenuDroneThenTheNightFootstepsAndTheHouseInASoloMatch) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  std::string wav = (dir.path() / "mix.wav").string();
  write_file(dir.path() / "alsoft.conf",
             "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\n[wave]\nfile = " + wav + "\n");
  write_file(dir.path() / "sound.txt",
             "prefs set Language string Eng\nprefs set ChooseLanguage int 1\nframes 20\nwait 2\nsounds\n"
             "click SoloButton\nuntil 90 scene Match\nwait 1.5\nscene\nsounds\n"
             "teleport mine:Player 12 0.2 -6\nwait 0.5\nsounds\nkey w down\nwait 3\nkey w up\nsounds\n"
             "teleport mine:Player -3 0.2 21\nwait 0.5\nsounds\nkey w down\nwait 1.5\nkey w up\nsounds\nquit\n");
  Child client(scripted_client(dir.path() / "data", "sound.txt"), dir.path(), "sound",
               {{"DISPLAY", display.display()},
                {"ALSOFT_CONF", (dir.path() / "alsoft.conf").string()},
                {"ALSOFT_DRIVERS", "wave"}});
  auto code = client.wait(240);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  if (out.find("device=[") == std::string::npos) FAIL() << "no sounds line";
  // Split the `sounds` lines in script order.
  std::vector<std::string> lines;
  for (std::size_t at = out.find("> sounds: "); at != std::string::npos; at = out.find("> sounds: ", at + 1))
    lines.push_back(out.substr(at, out.find('\n', at) - at));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[0].find("sources=[menu_music loop"), std::string::npos) << "the menu's drone";
  EXPECT_NE(lines[0].find("device=[menu_music"), std::string::npos) << "and OpenAL sounds it";
  EXPECT_NE(lines[1].find("click x1"), std::string::npos) << "the Solo button clicked";
  EXPECT_NE(out.find("> scene: 2 Match"), std::string::npos);
  auto device_of = [](const std::string& line) {
    std::size_t at = line.find("device=[");
    return at == std::string::npos ? std::string() : line.substr(at, line.find(']', at) - at);
  };
  for (const char* loop : {"wind", "crickets"}) {
    EXPECT_NE(lines[1].find(std::string(loop) + " loop"), std::string::npos) << loop;
    EXPECT_NE(device_of(lines[1]).find(loop), std::string::npos) << loop << " on the device";
  }
  EXPECT_NE(lines[1].find("room=outdoors"), std::string::npos);
  EXPECT_NE(lines[3].find("started=[footstep"), std::string::npos) << "steps on the grass";
  EXPECT_EQ(lines[3].find("step_wood"), std::string::npos);
  EXPECT_NE(lines[4].find("room=room"), std::string::npos) << "inside the house the room rings";
  EXPECT_NE(lines[5].find("step_wood"), std::string::npos) << "boards underfoot in the house";
  EXPECT_EQ(out.find("error:"), std::string::npos);
  EXPECT_EQ(client.err().find("not found at"), std::string::npos) << "every clip played was made";
  // What came out of the mixer: the drone at the start, the night at the end (steps aside).
  double menu = wav_rms(wav, 0.5, 2.0), night = wav_rms(wav, -1.0, -0.2);
  EXPECT_GT(menu, 0.02) << "the menu is silent (" << read_file(wav).size() << " bytes)";
  EXPECT_GT(night, 0.004) << "the night is silent";
}

// The workshop: buying, mounting and painting are heard; driving runs the engine loop on the
// device, and a hard turn on the handbrake skids.
TEST(SoundE2E, TheWorkshopsPartsPaintEngineAndSkid) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  std::string wav = (dir.path() / "mix.wav").string();
  write_file(dir.path() / "alsoft.conf",
             "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\n[wave]\nfile = " + wav + "\n");
  write_file(dir.path() / "garage.txt", R"(prefs set ChooseLanguage int 1
prefs set Language string Eng
frames 30
click WorkshopButton
frames 20
sounds
click "Choose another car"
frames 3
click Pickup
frames 3
click SHOP
frames 3
click Engine
frames 3
click "  Head cover Pickup"
frames 3
click GARAGE
frames 3
click "Pickup Timing belt Pickup"
frames 3
click "Pickup Head cover Pickup"
frames 3
click Paint
frames 2
click "Colour 5"
frames 2
tap 640 466
frames 5
sounds
click RACE!
frames 2
click "Pickup Driver seat"
frames 3
click RACE!
frames 30
key w down
wait 5
sounds
key d down
key space down
wait 2
sounds
key space up
key d up
key w up
quit
)");
  Child client(scripted_client(dir.path() / "data", "garage.txt", {"--no-embedded-server"}), dir.path(), "garage",
               {{"DISPLAY", display.display()},
                {"ALSOFT_CONF", (dir.path() / "alsoft.conf").string()},
                {"ALSOFT_DRIVERS", "wave"}});
  auto code = client.wait(240);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  std::vector<std::string> lines;
  for (std::size_t at = out.find("> sounds: "); at != std::string::npos; at = out.find("> sounds: ", at + 1))
    lines.push_back(out.substr(at, out.find('\n', at) - at));
  ASSERT_EQ(lines.size(), 4u);
  for (const char* heard : {"click x", "buy x1", "mount x", "spray x"})
    EXPECT_NE(lines[1].find(heard), std::string::npos) << heard;
  EXPECT_NE(lines[2].find("sources=[engine_loop loop"), std::string::npos) << "the engine runs";
  EXPECT_NE(lines[2].find("device=[engine_loop"), std::string::npos) << "and OpenAL sounds it";
  EXPECT_NE(lines[3].find("skid"), std::string::npos) << "the handbrake turn skids";
  EXPECT_EQ(client.err().find("not found at"), std::string::npos) << "every clip played was made";
}

}  // namespace
}  // namespace hw::test
