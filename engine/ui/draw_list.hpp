#pragma once
// What the retained interface would draw this frame, back to front: every enabled image
// and text under an enabled root canvas, canvases by sort order, then hierarchy order.
// The windowed client turns this list into Dear ImGui draw calls; headless tests read it.
#include <vector>

#include "engine/ui/graphic.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine {
class World;
}

namespace hw::engine::ui {

struct DrawItem {
  const Graphic* graphic = nullptr;  // an Image or a Text; read its own fields for the rest
  Rect rect;                         // on the screen, origin bottom-left
  Color color;                       // the graphic's colour with the groups' alpha applied
  int canvas_order = 0;
};

std::vector<DrawItem> collect_draw_list(World& world);

}  // namespace hw::engine::ui
