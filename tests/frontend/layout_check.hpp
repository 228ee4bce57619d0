#pragma once
// Layout checks on a real client's interface: the `elements` automation command lists the
// controls that take taps with their rectangles and caption extents; these helpers read
// those lines back and judge them (no two controls overlap; every caption lies inside its
// control, clear of its sides).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/tap_targets.hpp"

namespace hw::test {

// Each `elements` command's listing in a client's output, in order.
std::vector<std::vector<engine::ui::TapTarget>> element_listings(const std::string& output);

// The least clear space, in pixels, between a caption and either side of its control, and
// between its lines and the control's top and bottom edges.
inline constexpr float kCaptionMarginPx = 3.0f;
inline constexpr float kCaptionMarginTopPx = 1.5f;

// Success when the listing holds every name in `expected` and no layout fault (two controls
// overlapping, a caption outside its control or closer than the margins to an edge);
// the failure message lists what is missing and every fault.
::testing::AssertionResult layout_is_clean(const std::vector<engine::ui::TapTarget>& listing,
                                           const std::vector<std::string>& expected = {});

}  // namespace hw::test
