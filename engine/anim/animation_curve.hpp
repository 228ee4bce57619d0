#pragma once
// Curves: how a clip moves what it animates. A curve names a property of an object (the
// animated object itself, or a descendant by its path of names, "Panel/Close"), and keys
// its value over the clip's time. Between keys the value is interpolated linearly or with
// an ease in and out; before the first key it holds the first, after the last the last.
// On/off properties (the active flag, a canvas group's switches) step: a value of 0.5 or
// more is on.
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine::anim {

enum class CurveProperty {
  GroupAlpha,           // CanvasGroup.alpha (x)
  GroupInteractable,    // CanvasGroup.interactable (x, on/off)
  GroupBlocksRaycasts,  // CanvasGroup.blocks_raycasts (x, on/off)
  Active,               // GameObject active flag (x, on/off)
  LocalPosition,        // Transform local position (x, y, z)
  LocalScale,           // Transform local scale (x, y, z)
  AnchoredPosition,     // RectTransform.anchored_position (x, y), reference pixels
  Color,                // Graphic.color (r, g, b, a) of every graphic on the object
};

// Whether the property is on/off (and so always steps).
constexpr bool is_switch(CurveProperty p) {
  return p == CurveProperty::GroupInteractable || p == CurveProperty::GroupBlocksRaycasts || p == CurveProperty::Active;
}

enum class Interpolation { Linear, Smooth, Step };

struct Keyframe {
  float time_s = 0;
  Vec4 value{0};
};

struct AnimationCurve {
  std::string path;  // empty: the animated object itself
  CurveProperty property = CurveProperty::GroupAlpha;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<Keyframe> keys;  // in time order

  Vec4 evaluate(float time_s) const;
};

}  // namespace hw::engine::anim
