#include "engine/ui/input_field.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/event_system.hpp"

namespace hw::engine::ui {

namespace {
std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

void InputField::set_text_without_notify(std::string_view t) { text_.assign(t.data(), t.size()); }

void InputField::set_text(std::string_view t) {
  if (t == text_) return;
  text_.assign(t.data(), t.size());
  on_value_changed.set_log(&world().log());
  on_value_changed.invoke("InputField '" + game_object().name() + "'", text_);
}

void InputField::focus() {
  if (!is_interactable() || focused_) return;
  focused_ = true;
  EventSystem::ensure(world()).set_focused_field(this);
}

void InputField::unfocus() {
  if (!focused_) return;
  focused_ = false;
  if (auto* es = EventSystem::of(world()); es && es->focused_field() == this) es->set_focused_field(nullptr);
  on_end_edit.set_log(&world().log());
  on_end_edit.invoke("InputField '" + game_object().name() + "'", text_);
}

void InputField::type(std::string_view chars) {
  if (!focused_ || !is_interactable()) return;
  std::string next = text_;
  for (std::size_t i = 0; i < chars.size();) {
    unsigned char c = static_cast<unsigned char>(chars[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > chars.size()) break;  // a cut-off sequence is dropped
    if (c < 0x20 || c == 0x7F) {        // control characters are not text
      i += len;
      continue;
    }
    if (character_limit > 0 && utf8_length(next) >= static_cast<std::size_t>(character_limit)) break;
    next.append(chars.substr(i, len));
    i += len;
  }
  set_text(next);
}

void InputField::backspace() {
  if (!focused_ || !is_interactable() || text_.empty()) return;
  std::string next = text_;
  std::size_t i = next.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
  next.erase(i);
  set_text(next);
}

void InputField::on_pointer_click(const PointerEvent&) { focus(); }

void InputField::on_disabled() { unfocus(); }

}  // namespace hw::engine::ui
