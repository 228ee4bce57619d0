#pragma once
// Drawable elements: text labels and images. Their state is plain fields, so the headless
// tests read what would be drawn, and the windowed client draws exactly that.
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/ui/element.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine::ui {

class Graphic : public Component, public PassiveElement {
 public:
  Color color = Color::white();
  // Whether the element can be hit by the pointer (and so block what lies beneath).
  bool raycast_target = true;
};

// Plain labels show their text as is; rich labels read markup tags (<b>, <color=...>).
enum class TextKind { Plain, Rich };
enum class TextAlign {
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

class Text : public Graphic {
 public:
  Text() { raycast_target = false; }
  explicit Text(TextKind k) : kind(k) { raycast_target = false; }

  const std::string& text() const { return text_; }
  // Assigns only when the text differs, so re-setting the same text every frame costs a
  // comparison and never allocates.
  void set_text(std::string_view t) {
    if (t != text_) text_.assign(t.data(), t.size());
  }

  TextKind kind = TextKind::Plain;
  int font_size = 14;
  bool bold = false;
  TextAlign alignment = TextAlign::UpperLeft;
  // Lines beyond this are not shown; negative shows all.
  int max_visible_lines = -1;

  // The text without markup (rich labels only; plain ones return it as is).
  std::string visible_text() const;

 private:
  std::string text_;
};

enum class ImageFill { Simple, Filled };

class Image : public Graphic {
 public:
  std::string sprite;  // asset name; empty draws a plain rectangle
  ImageFill fill = ImageFill::Simple;
  // For filled images: the shown fraction, clamped to [0, 1] when drawn.
  float fill_amount = 1.0f;
};

}  // namespace hw::engine::ui
