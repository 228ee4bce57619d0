#include "engine/ui/canvas.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/event_system.hpp"

namespace hw::engine::ui {

void Canvas::on_created() { EventSystem::ensure(world()); }

GroupState group_state(const GameObject& object) {
  GroupState s;
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (CanvasGroup* g : o->get_components<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocks_raycasts = s.blocks_raycasts && g->blocks_raycasts;
      stop = stop || g->ignore_parent_groups;
    }
    if (stop) break;
  }
  return s;
}

Canvas* canvas_of(const GameObject& object) {
  Canvas* found = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* c = o->get_component<Canvas>()) found = c;
  return found && found->is_active_and_enabled() ? found : nullptr;
}

}  // namespace hw::engine::ui
