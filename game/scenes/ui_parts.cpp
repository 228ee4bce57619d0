#include "game/scenes/ui_parts.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::game::scenes {

namespace ui = engine::ui;
using engine::GameObject;

void VerticalList::late_update() {
  auto* content = game_object().get_component<ui::RectTransform>();
  if (!content) return;
  float y = 0;
  for (engine::Transform* child : game_object().transform().children()) {
    GameObject& row = child->game_object();
    if (!row.active_self() || row.destroy_pending()) continue;
    auto* rt = row.get_component<ui::RectTransform>();
    if (!rt) continue;
    rt->anchor_min = {0, 1};
    rt->anchor_max = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->size_delta = {-2 * spacing, row_height};
    rt->anchored_position = {0, -y};
    y += row_height + spacing;
  }
  content->size_delta = {0, y};
}

}  // namespace hw::game::scenes
