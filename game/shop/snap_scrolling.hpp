#pragma once
// SnapScrolling / SnapScrolling2: a horizontal carousel of buttons. While the player
// drags it moves freely; once let go it glides, 10 x frame time of the remaining way per
// frame, until the button nearest to the centre marker rests on the centre. The two
// classes are the same component under two names, so a screen can carry two carousels
// that its bindings tell apart.
//
// A carousel with no buttons is a logged scene fault and stays still; with one button
// the spacing is 0 and it snaps to its start.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

namespace carousel {
// The index of the smallest distance; on a tie the later one wins. -1 for none.
int nearest(const std::vector<float>& distances);
// One glide step of x toward target over a frame of dt_s seconds. A step of at least
// 0.1 s lands exactly on the target.
float glide(float x, float target, float dt_s);
inline constexpr float kGlideRate = 10.0f;  // fraction of the way per second
}  // namespace carousel

class SnapCarousel : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> panel;
  std::vector<engine::Ref<engine::GameObject>> bttn;  // left to right
  engine::Ref<engine::ui::RectTransform> center;
  std::vector<float> distance;
  bool dragging = false;
  std::int32_t bttnDistance = 0;
  std::int32_t minButtonNum = 0;

  void StartDrag();
  void EndDrag();

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
  void update() override;

 private:
  bool usable_ = false;
};

class SnapScrolling : public SnapCarousel {};
class SnapScrolling2 : public SnapCarousel {};

}  // namespace hw::game
