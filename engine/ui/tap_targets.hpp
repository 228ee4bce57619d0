#pragma once
// The interface elements that take taps right now, with where they and their captions lie
// on the screen: what layout checks (no two controls overlapping, every caption inside
// its button) and QA tools read.
//
// An element takes taps when it carries an enabled Selectable (button, slider, input
// field) that is interactable, sits under an enabled canvas with a rect transform, and a
// pointer can reach it: some point of a 3 x 3 grid over its rectangle hits it or one of
// its children first. A control hidden behind a full-screen panel does not count; one
// that pokes out from under another does.
//
// Caption extents need the font, which only the frontend has: `measure` gives the size in
// pixels of a text laid out in a box (wrapped to the box's width). Without it an estimate
// is used (0.55 of the font size per character, one line).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine {
class World;
}

namespace hw::engine::ui {

class Text;

using TextMeasure = std::function<Vec2(const Text& text, const Rect& box_px, float font_px)>;

struct TapTarget {
  std::string name;
  Rect rect;  // screen pixels, origin bottom-left
  bool has_caption = false;
  std::string caption;  // the visible text of the first active text at or under it
  Rect caption_rect;    // where that text's lines are drawn
};

std::vector<TapTarget> tap_targets(World& world, const TextMeasure& measure = {});

// Layout faults among the targets, one plain sentence each: two that overlap, a caption
// that pokes out of its element. Empty when the layout is clean.
std::vector<std::string> layout_faults(const std::vector<TapTarget>& targets, float tolerance_px = 1.0f);

}  // namespace hw::engine::ui

namespace hw::engine::ui {

// Whether a tap at `screen_point` (pixels, origin bottom-left) lands on an element that
// takes taps (as above: an interactable Selectable at or above the topmost element hit).
// Code that turns a touch into a ray into the world asks this first: a tap meant for a
// button over a world object must not reach the object as well.
bool takes_tap_at(World& world, Vec2 screen_point);

}  // namespace hw::engine::ui
