// End to end: the held equipment in the real client. A solo match walked as a player
// would by an automation script (the avatar is taken to each item by teleport, the items
// are tapped where they show on the screen), the flashlight's beam and the night-vision
// view pictured under Xvfb, and two clients over hushwood-server: the beam of the
// flashlight one player holds lights the wall on the other player's screen.
#include <gtest/gtest.h>

#include <fstream>

#include "display_fixture.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// Where the items are reached from: by the crate on the road (flashlight) and in the
// house's kitchen (camera device), looking along +z as a fresh avatar does.
constexpr const char* kToFlashlight = "teleport mine:Player -27 0 -59.7\nwait 1\n";
constexpr const char* kToDevice = "teleport mine:Player 3 0.1 20.5\nwait 1\n";

TEST(EquipmentE2E, SoloMatchTakesTheFlashlightThenTheCameraDevicePausesAndLeavesThroughThePauseMenu) {
  TempDir dir;
  std::ofstream(dir.path() / "solo.txt")
      << "frames 5\nprefs set Language string Eng\nclick SoloButton\nuntil 30 scene Match\n"
         "until 10 object flashlight\nwait 1\n"
      << kToFlashlight
      << "tapon flashlight\nframes 3\nprefs get PickUpLight\n"
      // Holding the flashlight, the camera device cannot be taken.
      << kToDevice
      << "tapon CameraDevice\nframes 3\nprefs get PickUpCamera\n"
         "tapon flashlightHand\nframes 3\nprefs get PickUpLight\n"
      << kToDevice
      << "tapon CameraDevice\nframes 3\nprefs get PickUpCamera\nprint CameraDeviceHand\n"
         "click NightVisionButton\nframes 3\nprint RecordMark\n"
         // Paused, a tap on the device in hand does not put it down; after resuming it does.
         "click PauseButton\nframes 3\nprint PausePanel\ntapon CameraDeviceHand\nframes 3\n"
         "prefs get PickUpCamera\nclick ResumeButton\nframes 3\n"
         "tapon CameraDeviceHand\nframes 3\nprefs get PickUpCamera\nprint CameraDevice\nprint RecordMark\n"
         // Out of the match through the pause menu.
         "click PauseButton\nframes 3\nclick PauseLeaveButton\nuntil 20 scene Menu\nscene\nquit\n";
  Child client({program_path("hushwood").string(), "--headless", "--data-dir", (dir.path() / "data").string(),
                "--script", "solo.txt"},
               dir.path(), "solo");
  auto code = client.wait(120);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  auto results = [&](const std::string& command) { return script_results(out, command); };
  auto light = results("prefs get PickUpLight");
  ASSERT_EQ(light.size(), 2u);
  EXPECT_EQ(light[0], "int 1") << "the tapped flashlight is held";
  EXPECT_EQ(light[1], "absent") << "a tap on it in hand puts it down";
  auto camera = results("prefs get PickUpCamera");
  ASSERT_EQ(camera.size(), 4u);
  EXPECT_EQ(camera[0], "absent") << "one item at a time";
  EXPECT_EQ(camera[1], "int 1");
  EXPECT_EQ(camera[2], "int 1") << "paused: the tap does not drop it";
  EXPECT_EQ(camera[3], "absent") << "resumed: the tap drops it";
  EXPECT_NE(out.find("> print CameraDeviceHand: active=true"), std::string::npos);
  EXPECT_NE(out.find("> print PausePanel: active=true"), std::string::npos);
  auto mark = results("print RecordMark");
  ASSERT_EQ(mark.size(), 2u);
  EXPECT_EQ(mark[0].rfind("active=true", 0), 0u) << "night vision on";
  EXPECT_EQ(mark[1].rfind("active=false", 0), 0u) << "off with the device put down";
  EXPECT_NE(out.find("> print CameraDevice: active=true"), std::string::npos) << "the world device is back";
  EXPECT_NE(out.find("> scene: 0 Menu"), std::string::npos) << "the pause menu's leave button ends in the menu";
  EXPECT_EQ(out.find("error:"), std::string::npos);
}

class EquipmentShot : public OnDisplay<> {
 protected:
  std::filesystem::path path(const std::string& name) const { return dir_.path() / name; }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
  std::unique_ptr<Child> start(const std::string& name, const std::string& script, bool headless,
                               const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = scripted_client(path(name), script);
    if (headless) args.push_back("--headless");
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<Child>(args, dir_.path(), name, display_env());
  }
  static float mean_channel(const Picture& p, int c, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += p.at(x, y)[c];
    return static_cast<float>(sum / ((x1 - x0) * (y1 - y0)));
  }

  TempDir dir_;
};

TEST_F(EquipmentShot, TheFlashlightLightsTheWallAndNightVisionTurnsTheViewGreenAndBright) {
  write("solo.txt", std::string("prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 5\n"
                                "click SoloButton\nuntil 30 scene Match\nuntil 10 object flashlight\nwait 2\n"
                                // Facing the kitchen's north wall, first with nothing in hand.
                                "teleport mine:Player 4 0.1 21\nwait 1\nscreenshot dark.png\n") +
                        kToFlashlight +
                        "tapon flashlight\nframes 5\nteleport mine:Player 4 0.1 21\nwait 1\nscreenshot beam.png\n" +
                        kToDevice + "tapon flashlightHand\nframes 5\ntapon CameraDevice\nwait 1\n" +
                        "screenshot device.png\nclick NightVisionButton\nwait 1\nscreenshot nightvision.png\nquit\n");
  auto run = start("solo", "solo.txt", false);
  auto code = run->wait(120);
  ASSERT_TRUE(code) << run->out() << run->err();
  ASSERT_EQ(*code, 0) << run->out() << run->err();
  Picture dark, beam, device, night;
  ASSERT_TRUE(dark.load(path("dark.png").string()));
  ASSERT_TRUE(beam.load(path("beam.png").string()));
  ASSERT_TRUE(device.load(path("device.png").string()));
  ASSERT_TRUE(night.load(path("nightvision.png").string()));
  // The beam's disc in the middle of the wall (clear of the HUD), against the same view
  // with nothing in hand.
  float lit = beam.mean_luma(540, 250, 760, 450), unlit = dark.mean_luma(540, 250, 760, 450);
  EXPECT_GT(lit, unlit + 40.0f) << "beam " << lit << " without " << unlit;
  float lit_share = beam.bright_fraction(540, 250, 760, 450, 200);
  float dark_share = dark.bright_fraction(540, 250, 760, 450, 200);
  EXPECT_GT(lit_share, dark_share + 0.4f) << "the beam's disc " << lit_share << " without " << dark_share;
  // The held camera device's screen, low in the middle of the view, shows a green
  // night picture (a darker sky above brighter ground) and no near-white slab.
  struct Patch {
    const char* what;
    int x0, y0, x1, y1;
  } patches[] = {{"sky", 640, 560, 680, 600}, {"ground", 640, 622, 680, 645}};
  for (const Patch& s : patches) {
    float pr = mean_channel(device, 0, s.x0, s.y0, s.x1, s.y1), pg = mean_channel(device, 1, s.x0, s.y0, s.x1, s.y1),
          pb = mean_channel(device, 2, s.x0, s.y0, s.x1, s.y1);
    EXPECT_GT(pg, 1.3f * pr) << s.what << " " << pr << " " << pg << " " << pb;
    EXPECT_GT(pg, 1.15f * pb) << s.what << " " << pr << " " << pg << " " << pb;
    EXPECT_LT(pg, 200.0f) << s.what << ": the screen glares";
  }
  EXPECT_GT(device.mean_luma(640, 622, 680, 645), device.mean_luma(640, 560, 680, 600) + 10.0f)
      << "the screen is one flat colour";
  // Night vision: green over red and blue, and brighter than the plain view, over the
  // whole 3D area above the HUD's bottom row.
  float r = mean_channel(night, 0, 0, 260, 1000, 480), g = mean_channel(night, 1, 0, 260, 1000, 480),
        b = mean_channel(night, 2, 0, 260, 1000, 480);
  EXPECT_GT(g, 1.3f * r) << r << " " << g << " " << b;
  EXPECT_GT(g, 1.3f * b) << r << " " << g << " " << b;
  EXPECT_GT(night.mean_luma(0, 260, 1000, 480), 1.2f * device.mean_luma(0, 260, 1000, 480));
  // The red recording mark in the top-left corner.
  EXPECT_GT(mean_channel(night, 0, 40, 98, 64, 122), 150.0f);
  EXPECT_LT(mean_channel(night, 1, 40, 98, 64, 122), 90.0f);
}

// Two players in one room over hushwood-server: A (headless, the master) takes the
// flashlight and stands before the house's south wall, looking at it; B (windowed) stands
// behind and to the right of A, looking the same way. B's screen shows the disc of A's
// beam on the wall where A looks, which a street lamp lights only dimly before A comes.
TEST_F(EquipmentShot, AFlashlightOnePlayerHoldsLightsTheWallOnTheOtherPlayersScreen) {
  LoopbackServer server(dir_.path(), {.args = {"--log-level", "info"}});
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir_.path());
  std::vector<std::string> net{"--region-config", "regions.txt", "--no-embedded-server"};
  write("a.txt", std::string("prefs set ChooseLanguage int 1\nframes 5\nclick StartButton\nwait 3\n"
                             "click CreateRoomButton\nwait 12\n"
                             "click StartGameButton\nuntil 40 scene Match\nuntil 10 object flashlight\n"
                             "until 40 count UserName 2\nwait 9\n") +
                     kToFlashlight + "tapon flashlight\nframes 5\nprefs get PickUpLight\n" +
                     "teleport mine:Player 3.5 0.2 11\nwait 25\nquit\n");
  write("b.txt",
        "prefs set ChooseLanguage int 1\nframes 5\nclick StartButton\nwait 4\nclick RandomButton\n"
        "until 60 scene Match\nuntil 10 object flashlight\nwait 2\nteleport mine:Player 5.5 0.2 7\nwait 2\n"
        // Both clocks start when both avatars are in the match. A takes the light 10 s on and
        // stays 25 s after; B's second picture at 16 s leaves slow frames time for A's steps
        // to arrive and for the view's exposure to settle on the lit wall.
        "until 40 count UserName 2\nscreenshot before.png\nwait 16\nscreenshot lit.png\nquit\n");
  auto a = start("a", "a.txt", true, net);
  ASSERT_TRUE(a->wait_for_output("> click CreateRoomButton: ok", 60)) << a->out() << a->err();
  auto b = start("b", "b.txt", false, net);
  auto code_b = b->wait(150);
  auto code_a = a->wait(60);
  ASSERT_TRUE(code_a && code_b) << a->out() << b->out() << b->err();
  EXPECT_EQ(*code_a, 0) << a->out() << a->err();
  EXPECT_EQ(*code_b, 0) << b->out() << b->err();
  EXPECT_NE(a->out().find("> prefs get PickUpLight: int 1"), std::string::npos) << a->out();
  Picture before, lit;
  ASSERT_TRUE(before.load(path("before.png").string()));
  ASSERT_TRUE(lit.load(path("lit.png").string()));
  // A looks at (3.8, 1.4, 14.85) on the wall; from B's eye that is some 12 degrees left
  // of B's view centre and a little below it.
  const int x0 = 450, y0 = 300, x1 = 590, y1 = 440;
  float with = lit.mean_luma(x0, y0, x1, y1), without = before.mean_luma(x0, y0, x1, y1);
  float lit_share = lit.bright_fraction(x0, y0, x1, y1, 235), dim_share = before.bright_fraction(x0, y0, x1, y1, 235);
  EXPECT_GT(with, without + 25.0f) << "with A's beam " << with << ", before " << without;
  EXPECT_GT(lit_share, dim_share + 0.3f) << "near-white share with A's beam " << lit_share << ", before " << dim_share;
}

}  // namespace
}  // namespace hw::test
