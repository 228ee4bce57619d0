// Where a name over a player's head is drawn: beside the camera it keeps a readable size
// in proportion, and the whole label stays inside the window.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/text_draw.hpp"

namespace hw::test {
namespace {

TEST(WorldLabel, CloseUpLabelsKeepTheirSizeAtTheNearLimitAndStayInsideTheWindow) {
  struct Case {
    const char* what;
    engine::Vec2 center;
    float size_px, depth_m;
    engine::Vec2 want_center;
    float want_size;
  };
  // A 1280 x 720 window; the text is 3 font-pixels wide per pixel of size.
  const Case cases[] = {
      {"far off, in the middle: as it is", {640, 300}, 20, 8, {640, 300}, 20},
      {"beside the camera: the size it has at the near limit", {640, 300}, 160, 1, {640, 300}, 40},
      {"beside the camera and over the top-left corner: pulled in", {30, -30}, 160, 1, {64, 24}, 40},
      {"at the right edge: pulled in by half its width", {1275, 300}, 20, 8, {1280 - 34, 300}, 20},
      {"wider than the window: centred on it", {100, 300}, 500, 4, {640, 300}, 500},
  };
  for (const Case& c : cases) {
    frontend::WorldLabelPlace at = frontend::place_world_label(c.center, c.size_px, c.depth_m, 3.0f, 1280, 720);
    EXPECT_FLOAT_EQ(at.size_px, c.want_size) << c.what;
    EXPECT_FLOAT_EQ(at.center_px.x, c.want_center.x) << c.what;
    EXPECT_FLOAT_EQ(at.center_px.y, c.want_center.y) << c.what;
  }
}

TEST(WorldLabel, LabelsKeepOffTheInterface) {
  // A 1280 x 720 window with a match's top row (the page counter, a button) and a column of
  // buttons down the right side, top-left origin; a close-up label is 40 px high, 120 wide.
  const std::vector<engine::Rect> hud = {
      {20, 15, 320, 60}, {560, 20, 220, 70}, {1040, 20, 220, 70}, {1040, 100, 220, 70}, {420, 10, 100, 700}};
  struct Case {
    const char* what;
    engine::Vec2 center;
    float size_px, depth_m;
    engine::Vec2 want_center;
  };
  const Case cases[] = {
      {"pulled to the top over the page counter: below it", {200, -30}, 160, 1, {200, 75 + 24}},
      {"pulled to the top at the right: below the column's two buttons it meets", {1150, -30}, 160, 1, {1150, 194}},
      {"close-up in the open: where it is", {800, 300}, 160, 1, {800, 300}},
      {"far off, seen behind the page counter: below it", {200, 40}, 20, 8, {200, 75 + 14}},
      {"far off, clear of the interface: where its player is", {800, 300}, 20, 8, {800, 300}},
      {"no room below the tall panel it meets: kept at the top", {470, -30}, 160, 1, {470, 24}},
  };
  for (const Case& c : cases) {
    frontend::WorldLabelPlace at = frontend::place_world_label(c.center, c.size_px, c.depth_m, 3.0f, 1280, 720, hud);
    EXPECT_FLOAT_EQ(at.center_px.x, c.want_center.x) << c.what;
    EXPECT_FLOAT_EQ(at.center_px.y, c.want_center.y) << c.what;
  }
}

}  // namespace
}  // namespace hw::test
