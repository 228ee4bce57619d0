#pragma once
// PriceLine: lays out the buy button's two labels, which the skin shop shows and hides by
// turns: the caption (`priceText2`: "Buy for ", the not-enough caption) and the price or
// state (`priceText`: "700", "SELECTED", "SELECT"). Both shown, they read as one phrase
// across the middle of the button, the caption ending at the split and the price starting
// just after it. One shown, it takes the button's whole width, centred: placed once for
// the pair, "SELECTED" would sit in the price's corner and the not-enough caption would
// wrap in the prefix's.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::game {

class PriceLine : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> caption;
  engine::Ref<engine::ui::Text> price;
  // Where the caption ends, as a fraction of the button's width.
  float split = 0.62f;
  // Clear space at the button's sides and between the two labels, canvas pixels.
  float margin_px = 14.0f;
  float gap_px = 12.0f;

  void late_update() override;
};

}  // namespace hw::game
