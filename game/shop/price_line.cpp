#include "game/shop/price_line.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::game {

namespace ui = engine::ui;

namespace {

bool shown(const ui::Text* t) { return t && t->game_object().active_self(); }

// Spans the parent's width from `from` to `to` (fractions), less `left_px` and `right_px`.
void span(ui::Text& t, float from, float to, float left_px, float right_px, ui::TextAlign align) {
  auto* box = t.game_object().get_component<ui::RectTransform>();
  if (!box) return;
  box->anchor_min = {from, 0};
  box->anchor_max = {to, 1};
  box->pivot = {0.5f, 0.5f};
  box->size_delta = {-(left_px + right_px), 0};
  box->anchored_position = {(left_px - right_px) / 2, 0};
  t.alignment = align;
}

}  // namespace

void PriceLine::late_update() {
  ui::Text* c = caption.get();
  ui::Text* p = price.get();
  const bool both = shown(c) && shown(p);
  if (both) {
    span(*c, 0, split, margin_px, gap_px / 2, ui::TextAlign::MiddleRight);
    span(*p, split, 1, gap_px / 2, margin_px, ui::TextAlign::MiddleLeft);
    return;
  }
  for (ui::Text* t : {c, p})
    if (shown(t)) span(*t, 0, 1, margin_px, margin_px, ui::TextAlign::MiddleCenter);
}

}  // namespace hw::game
