#include "engine/scene/overview_camera.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/camera.hpp"

namespace hw::engine {

void OverviewCamera::late_update() {
  auto* own = game_object().get_component<Camera>();
  if (!own) return;
  bool other = false;
  for (Camera* c : world().find_objects_of_type<Camera>()) {
    if (c == own || !c->is_active_and_enabled()) continue;
    const ViewportRect& r = c->rect;
    if (r.x <= 0.0f && r.y <= 0.0f && r.width >= 1.0f && r.height >= 1.0f) other = true;
  }
  if (other != standing_down_) {
    standing_down_ = other;
    own->set_enabled(!other);
  }
}

}  // namespace hw::engine
