#include "engine/ui/graphic.hpp"

#include <string>

namespace hw::engine::ui {

std::string Text::visible_text() const {
  if (kind == TextKind::Plain) return text_;
  std::string out;
  out.reserve(text_.size());
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '<') {
      auto close = text_.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    out += text_[i];
  }
  return out;
}

}  // namespace hw::engine::ui
