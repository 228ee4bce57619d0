#pragma once
// Canvas: the root of a screen-space interface tree; while it is disabled, nothing under
// it is drawn or hit. CanvasGroup: alpha, interactable and ray blocking for a subtree.
#include "engine/core/component.hpp"
#include "engine/ui/element.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::engine::ui {

class Canvas : public Component, public PassiveElement {
 public:
  // Higher orders are drawn above lower ones and hit first.
  int sort_order = 0;

 protected:
  void on_created() override;
};

class CanvasGroup : public Component, public PassiveElement {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
  // Stops the walk up: groups above this one do not apply to its subtree.
  bool ignore_parent_groups = false;
};

// What the enabled canvas groups from `object` upwards say together: alphas multiply,
// and interactable / blocks_raycasts hold only when every group says so. The walk stops
// after a group that ignores its parents.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
};
GroupState group_state(const GameObject& object);

// The enabled root canvas above `object` (itself included), or nullptr.
Canvas* canvas_of(const GameObject& object);

}  // namespace hw::engine::ui
