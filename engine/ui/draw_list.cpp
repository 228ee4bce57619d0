/*
 * Flattens the interface tree into a list of graphics with their screen rectangles and final
 * colours. collect_draw_list() picks the outermost enabled canvases, sorts them, and has walk()
 * append each tree parent first, so later items cover earlier ones. The items point at live
 * graphics and do not own them.
 */
#include "engine/ui/draw_list.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::ui {

namespace {

void walk(const GameObject& o, float alpha, int order, std::vector<DrawItem>& out) {
  // An inactive object hides its whole subtree, whereas a disabled graphic below skips just
  // itself.
  if (!o.active_in_hierarchy()) return;
  // Groups on this object multiply in; one that ignores its parents starts afresh.
  for (CanvasGroup* g : o.get_components<CanvasGroup>()) {
    if (!g->enabled()) continue;
    // Groups of 0.5 on a parent and 0.5 on its child give 0.25; if the child's group ignores its
    // parents, the result is 0.5.
    alpha = g->ignore_parent_groups ? g->alpha : alpha * g->alpha;
  }
  if (auto* rt = o.get_component<RectTransform>()) {
    for (Graphic* g : o.get_components<Graphic>()) {
      if (!g->is_active_and_enabled()) continue;
      Color c = g->color;
      c.a *= alpha;
      out.push_back({g, rt->rect(), c, order});
    }
  }
  for (const Transform* ch : o.transform().children()) walk(ch->game_object(), alpha, order, out);
}

}  // namespace

std::vector<DrawItem> collect_draw_list(World& world) {
  std::vector<Canvas*> roots;
  // A canvas nested in another is not a root: the outer walk reaches it, and its graphics take the
  // outer canvas's order.
  for (Canvas* c : world.find_objects_of_type<Canvas>())
    if (c->is_active_and_enabled() && canvas_of(c->game_object()) == c) roots.push_back(c);
  // Stable: canvases of equal order keep their creation order.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
  std::vector<DrawItem> out;
  for (Canvas* c : roots) walk(c->game_object(), 1.0f, c->sort_order, out);
  return out;
}

}  // namespace hw::engine::ui
