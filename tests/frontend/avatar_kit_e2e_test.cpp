// End to end: the avatar's camera wiring, touch feeders and turn buttons, the camera
// device's held-item behaviour and the level's fill light, live in a solo match of the
// real client, and the play road keeps working with them: walk with W, look with a drag
// on the touch HUD's look panel, hold a turn button, and the fill light eases after the
// view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// "(x, y, z)" after "position=" in a print result.
bool position_of(const std::string& line, float& x, float& y, float& z) {
  auto at = line.find("position=(");
  return at != std::string::npos && std::sscanf(line.c_str() + at, "position=(%f, %f, %f)", &x, &y, &z) == 3;
}

TEST(AvatarKitE2E, SoloMatchCarriesTheCameraWiringAndTouchFeedersAndPlayStillWorks) {
  TempDir dir;
  std::ofstream(dir.path() / "kit.txt")
      << "frames 5\nprefs set Language string Eng\nclick SoloButton\nuntil 30 scene Match\n"
         "until 10 object flashlight\nwait 1\n"
         "find findcvc\nfind FindTargetCamera\nfind rigsearch\nfind lighttransform\nfind cameratarget\n"
         "find FPSControllerCustom\nfind touchpadss228\nfind animturnleft\nfind carPlayer\nfind Weaponcamera1\n"
         "find CameraTargetGroup\nprint \"Page (3)\"\n"
         // Walk forward a second.
         "print PlayerCamera\nkey w down\nwait 1\nkey w up\nwait 0.5\nprint PlayerCamera\nprint \"Spot(player2)\"\n"
         // Look right with a drag on the look panel (right half of the screen).
         "print AimTarget\ndrag 750 300 1050 300 12\nframes 10\nprint AimTarget\nprint PlayerCamera\n"
         "print \"Spot(player2)\"\nprint CameraTargetGroup\n"
         // Hold a turn button (a finger resting on it), then the pause road still opens.
         "drag 1000 70 1000 70 20\nclick PauseButton\nframes 3\nprint PausePanel\nclick ResumeButton\nframes 3\n"
         "quit\n";
  Child client({program_path("hushwood").string(), "--headless", "--data-dir", (dir.path() / "data").string(),
                "--script", "kit.txt"},
               dir.path(), "kit");
  auto code = client.wait(120);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  auto results = [&](const std::string& command) { return script_results(out, command); };
  auto one = [&](const std::string& command) {
    auto r = results(command);
    return r.empty() ? std::string("(missing)") : r[0];
  };
  // Where each one lives: the owner's camera, the avatar, the touch HUD, the item, the level.
  EXPECT_EQ(one("find findcvc"), "PlayerCamera");
  EXPECT_EQ(one("find FindTargetCamera"), "PlayerCamera");
  EXPECT_EQ(one("find rigsearch"), "PlayerCamera");
  EXPECT_EQ(one("find lighttransform"), "PlayerCamera");
  EXPECT_EQ(one("find cameratarget").rfind("ActorNumber ", 0), 0u) << "on the avatar";
  EXPECT_EQ(one("find FPSControllerCustom"), "PlayerHUD");
  EXPECT_EQ(one("find touchpadss228"), "LookPanel");
  EXPECT_EQ(one("find animturnleft"), "TurnLeftButton");
  EXPECT_EQ(one("find carPlayer"), "TurnRightButton");
  EXPECT_EQ(one("find Weaponcamera1"), "CameraDevice");
  EXPECT_EQ(one("find CameraTargetGroup"), "CameraTargetGroup");
  float x, y, z;
  ASSERT_TRUE(position_of(one("print \"Page (3)\""), x, y, z));
  EXPECT_NEAR(y, 0.21f, 0.01f) << "the page stands on the ground by the car";

  auto cam = results("print PlayerCamera");
  ASSERT_EQ(cam.size(), 3u);
  float x0, y0, z0, x1, y1, z1;
  ASSERT_TRUE(position_of(cam[0], x0, y0, z0));
  ASSERT_TRUE(position_of(cam[1], x1, y1, z1));
  EXPECT_GT(z1 - z0, 2.0f) << "W walks forward (a fresh avatar looks along +z)";
  auto spot = results("print \"Spot(player2)\"");
  ASSERT_EQ(spot.size(), 2u);
  float sx, sy, sz;
  ASSERT_TRUE(position_of(spot[0], sx, sy, sz));
  EXPECT_LT(std::abs(sx - x1) + std::abs(sy - y1) + std::abs(sz - z1), 0.1f) << "the fill light came after the view";

  auto aim = results("print AimTarget");
  ASSERT_EQ(aim.size(), 2u);
  float ax0, ay0, az0, ax1, ay1, az1;
  ASSERT_TRUE(position_of(aim[0], ax0, ay0, az0));
  ASSERT_TRUE(position_of(aim[1], ax1, ay1, az1));
  ASSERT_TRUE(position_of(cam[2], x1, y1, z1));
  // The aim point sits 0.7 in front of the eye: its offset turned toward +x (to the right).
  EXPECT_LT(ax0 - x0, 0.1f);
  EXPECT_GT(ax1 - x1, 0.1f) << "the drag turned the view right";
  ASSERT_TRUE(position_of(spot[1], sx, sy, sz));
  EXPECT_LT(std::abs(sx - x1) + std::abs(sz - z1), 0.1f);
  float gx, gy, gz;
  ASSERT_TRUE(position_of(one("print CameraTargetGroup"), gx, gy, gz));
  EXPECT_LT(std::abs(gx - x1) + std::abs(gz - z1), 0.1f) << "the group stands at the local player's eye";
  EXPECT_EQ(one("print PausePanel").rfind("active=true", 0), 0u);
  EXPECT_EQ(out.find("error:"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
