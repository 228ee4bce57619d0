#pragma once
// Styles and skins of the immediate-mode interface. A skin holds one style per kind of
// control; the current skin is shared state, so a change to it (a bigger button font, a
// centred label) applies to every control drawn after it, in this pass and later ones,
// until changed back.
#include "engine/ui/rect.hpp"

namespace hw::engine::gui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct GuiStyle {
  TextAnchor alignment = TextAnchor::UpperLeft;
  int font_size = 0;  // 0: the default font size
  bool bold = false;
  Color text_color = Color::white();
  bool word_wrap = false;
};

struct GuiSkin {
  GuiStyle box{TextAnchor::UpperCenter, 0, false, Color::white(), false};
  GuiStyle button{TextAnchor::MiddleCenter, 0, false, Color::white(), false};
  GuiStyle label{TextAnchor::UpperLeft, 0, false, Color::white(), true};
  GuiStyle toggle{TextAnchor::MiddleLeft, 0, false, Color::white(), false};
};

}  // namespace hw::engine::gui
