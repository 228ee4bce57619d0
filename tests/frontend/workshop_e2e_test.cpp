// The car workshop in the real client under a virtual display, walked as a player would
// through the automation console: from the main menu into the garage, another car chosen,
// a part bought in the shop, garage parts mounted until the engine check turns green, the
// body painted, "RACE!", twelve seconds of driving on the keys, back to the garage and back
// to the menu. The garage screen and the driving overlay are photographed and looked at;
// the immediate-mode texts are read through the console ("texts").
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

const char* kRoad = R"(prefs set ChooseLanguage int 1
prefs set Language string Eng
frames 30
scene
click WorkshopButton
frames 20
scene
texts
click "Choose another car"
frames 3
click Pickup
frames 3
texts
click SHOP
frames 3
texts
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
texts
click Paint
frames 2
click "Colour 5"
frames 2
tap 640 466
tap 600 462
tap 690 462
frames 5
screenshot garage.png
click RACE!
frames 2
texts
click "Pickup Driver seat"
frames 3
click RACE!
frames 30
print "Car Pickup"
key w down
wait 6
key d down
wait 1.5
key d up
wait 3
texts
screenshot driving.png
key w up
key s down
wait 1.5
key s up
print "Car Pickup"
click "Back to garage"
frames 10
texts
click "Main menu"
frames 20
scene
quit
)";

// The position that `print` reports.
bool position_of(const std::string& line, double& x, double& z) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(R"(position=\(([-0-9.]+), [-0-9.]+, ([-0-9.]+)\))"))) return false;
  x = std::stod(m[1]);
  z = std::stod(m[2]);
  return true;
}

std::vector<std::string> lines_starting(const std::string& out, const std::string& prefix) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while ((at = out.find(prefix, at)) != std::string::npos) {
    found.push_back(out.substr(at, out.find('\n', at) - at));
    at += prefix.size();
  }
  return found;
}

TEST(WorkshopRoad, FromTheMenuThroughTheGarageToADriveAndBack) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  std::ofstream(dir.file("road.txt")) << kRoad;
  Child run(scripted_client(dir.file("data"), "road.txt", {"--no-embedded-server"}), dir.path(), "road",
            {{"DISPLAY", display.display()}});
  // The client runs in the test folder, so the screenshots land there.
  auto code = run.wait(180);
  std::string out = run.out();
  ASSERT_TRUE(code.has_value()) << "still running\n" << out;
  EXPECT_EQ(*code, 0) << out << run.err();
  EXPECT_EQ(out.find(": error"), std::string::npos) << out;

  auto scenes = lines_starting(out, "> scene: ");
  ASSERT_EQ(scenes.size(), 3u) << out;
  EXPECT_EQ(scenes[0], "> scene: 0 Menu");
  EXPECT_EQ(scenes[1], "> scene: 5 Workshop");
  EXPECT_EQ(scenes[2], "> scene: 0 Menu");
  // The screens' texts, read through the console at each step of the road.
  auto texts = lines_starting(out, "> texts: ");
  std::string all;
  for (auto& t : texts) all += t + "\n";
  for (const char* text : {"\"Engine: not ready\"", "\"Money: 8500\"", "\"  Body shell\"", "\"5200$\"",
                           "\"Engine: Ready\"", "\"Suspension: OK\"", "\"Car needs DriverSeat!\"", "\"Back to garage\"",
                           "\"Current engine power: 174 hp\"", "\"Gear: ", "\"Main menu\""})
    EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
  // The first garage is the shipped hatch, ready to race; the pickup lacks two engine parts.
  EXPECT_LT(all.find("\"Engine: Ready\""), all.find("\"Engine: not ready\"")) << all;

  // Twelve seconds on the keys take the car well away from the start.
  auto where = lines_starting(out, "> print \"Car Pickup\": ");
  ASSERT_EQ(where.size(), 2u) << out;
  double x0, z0, x1, z1;
  ASSERT_TRUE(position_of(where[0], x0, z0)) << where[0];
  ASSERT_TRUE(position_of(where[1], x1, z1)) << where[1];
  EXPECT_GT(std::hypot(x1 - x0, z1 - z0), 60.0) << where[0] << " then " << where[1];

  // The garage: the status box's green lines on the right, the painted (yellow) body in
  // the middle.
  Picture garage;
  ASSERT_TRUE(garage.load(dir.file("garage.png"))) << run.err();
  ASSERT_EQ(garage.width, 1280);
  EXPECT_GT(garage.distinct_colors(), 12);
  int green = 0, yellow = 0;
  for (int y = 180; y < 220; ++y)
    for (int x = 1080; x < 1270; ++x) {
      const unsigned char* c = garage.at(x, y);
      green += c[1] > 180 && c[0] < 100 && c[2] < 100;
    }
  for (int y = 200; y < 360; ++y)
    for (int x = 480; x < 800; ++x) {
      const unsigned char* c = garage.at(x, y);
      yellow += c[0] > 60 && c[1] > 50 && c[2] < c[1] / 2;
    }
  EXPECT_GT(green, 50) << "Engine: Ready and Suspension: OK in green";
  EXPECT_GT(yellow, 2000) << "the body painted with the fifth colour";

  // Driving: the dials bottom right (white ticks on dark faces), the power label top left.
  Picture driving;
  ASSERT_TRUE(driving.load(dir.file("driving.png")));
  EXPECT_GT(driving.bright_fraction(1030, 470, 1280, 720, 200), 0.02f) << "speedometer";
  EXPECT_GT(driving.bright_fraction(830, 500, 1030, 700, 200), 0.02f) << "tachometer";
  EXPECT_GT(driving.bright_fraction(10, 15, 210, 60, 200), 0.03f) << "engine power";
}

}  // namespace
}  // namespace hw::test
