#pragma once
// CanvasScaler: sits on a root canvas and makes its layout independent of the window size.
// Layouts are written in reference pixels (sizes and offsets of rect transforms, font
// sizes); the scaler gives the factor that turns them into screen pixels, so a layout made
// for 1280x720 keeps its proportions at 800x600 and at 1920x1080. Anchors stay fractions
// of the parent, so an element anchored to a corner stays in that corner.
//
//   ConstantPixelSize    the factor is scale_factor, whatever the screen
//   ScaleWithScreenSize  the factor follows the screen against reference_resolution:
//     MatchWidthOrHeight a blend (in log space) of the width and height ratios, weighted
//                        by match_width_or_height (0 width, 1 height)
//     Expand             the smaller ratio: the whole reference area fits on the screen
//     Shrink             the larger ratio: the reference area covers the screen
//
// Without a scaler a canvas works in screen pixels (factor 1).
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/element.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::engine::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component, public PassiveElement {
 public:
  ScaleMode ui_scale_mode = ScaleMode::ScaleWithScreenSize;
  Vec2 reference_resolution{1280, 720};
  ScreenMatchMode screen_match_mode = ScreenMatchMode::Expand;
  float match_width_or_height = 0.5f;
  float scale_factor = 1.0f;  // ConstantPixelSize only

  // Reference pixels to screen pixels on a screen of this size (always > 0).
  float scale_for(Vec2 screen_px) const;
};

// The factor of the enabled scaler on the root canvas above `object` (itself included),
// for the world's present screen size; 1 when there is none.
float canvas_scale(const GameObject& object);

// Reference pixels to screen pixels for the offsets and sizes of `object`'s rect
// transform: the canvas factor times the local scales (x, y) of its ancestors below the
// root canvas. A scale curve on a window so grows the window and everything in it.
Vec2 layout_scale(const GameObject& object);
// The same with the object's own local scale: what its drawn text sizes use.
Vec2 ui_scale(const GameObject& object);

}  // namespace hw::engine::ui
