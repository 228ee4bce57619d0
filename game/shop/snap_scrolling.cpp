#include "game/shop/snap_scrolling.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::game {

namespace carousel {

int nearest(const std::vector<float>& distances) {
  if (distances.empty()) return -1;
  const float m = *std::min_element(distances.begin(), distances.end());
  // Scanning from the end makes the later button win a tie: {5, 2, 2} gives 2. The exact
  // comparison works because m is copied from this same list.
  for (int k = static_cast<int>(distances.size()) - 1; k >= 0; --k)
    if (distances[static_cast<std::size_t>(k)] == m) return k;
  return -1;
}

float glide(float x, float target, float dt_s) {
  // At 0.016 s the factor is 0.16, so x = 0 with target -300 moves to -48. The clamp keeps a long
  // frame from overshooting.
  const float f = std::clamp(dt_s * kGlideRate, 0.0f, 1.0f);
  // x + (target - x) * 1 can miss the target by a rounding step; a full step lands on it.
  if (f >= 1.0f) return target;
  return x + (target - x) * f;
}

}  // namespace carousel

namespace {

float world_x(const engine::GameObject& o) {
  if (auto* rt = o.get_component<engine::ui::RectTransform>()) return rt->world_position().x;
  return o.transform().position().x;
}

float layout_x(const engine::GameObject& o) {
  if (auto* rt = o.get_component<engine::ui::RectTransform>()) return rt->anchored_position.x;
  return o.transform().local_position().x;
}

}  // namespace

void SnapCarousel::declare_methods(engine::MethodTable& t) {
  t.add("StartDrag", &SnapCarousel::StartDrag);
  t.add("EndDrag", &SnapCarousel::EndDrag);
}

void SnapCarousel::StartDrag() { dragging = true; }
void SnapCarousel::EndDrag() { dragging = false; }

void SnapCarousel::on_first_active() {
  const std::string who = type_name() + " on " + game_object().name();
  usable_ = false;
  if (!panel) {
    world().log().error(logcat::game, who + " has no content panel (panel)");
    return;
  }
  if (!center) {
    world().log().error(logcat::game, who + " has no centre marker (center)");
    return;
  }
  if (bttn.empty() || std::any_of(bttn.begin(), bttn.end(), [](const auto& b) { return !b; })) {
    world().log().error(logcat::game, who + " has a missing or empty button list (bttn)");
    return;
  }
  distance.assign(bttn.size(), 0.0f);
  bttnDistance = bttn.size() >= 2 ? static_cast<std::int32_t>(std::fabs(layout_x(*bttn[1]) - layout_x(*bttn[0]))) : 0;
  usable_ = true;
}

void SnapCarousel::update() {
  if (!usable_) return;
  // A button destroyed at run time leaves the carousel still rather than faulting.
  for (const auto& b : bttn)
    if (!b) return;
  if (!panel || !center) return;
  const float cx = center->world_position().x;
  for (std::size_t k = 0; k < bttn.size(); ++k) distance[k] = std::fabs(cx - world_x(*bttn[k]));
  minButtonNum = carousel::nearest(distance);
  if (!dragging) {
    // Spacing 300 and button 2 give -600. This relies on equal spacing and on panel x 0 putting
    // button 0 at the centre.
    const float target = static_cast<float>(-bttnDistance * minButtonNum);
    panel->anchored_position.x = carousel::glide(panel->anchored_position.x, target, world().time().delta_time());
  }
}

}  // namespace hw::game
