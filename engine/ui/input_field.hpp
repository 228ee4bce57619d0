#pragma once
// InputField: one line of text the player types. A click focuses it; while focused it
// takes the text the event system hands it (the frontend's text input, or a test's) and
// the "backspace" and "return" keys. Every change of the text fires on_value_changed;
// losing focus fires on_end_edit.
#include <string>
#include <string_view>

#include "engine/ui/bound_event.hpp"
#include "engine/ui/selectable.hpp"

namespace hw::engine::ui {

class InputField : public Selectable, public EventFilter {
 public:
  // 0 means no limit; counted in UTF-8 code points.
  int character_limit = 0;
  BoundEvent<std::string> on_value_changed;
  BoundEvent<std::string> on_end_edit;

  const std::string& text() const { return text_; }
  void set_text(std::string_view t);
  void set_text_without_notify(std::string_view t);
  bool focused() const { return focused_; }
  void focus();
  void unfocus();
  // Typed characters (UTF-8); ignored while not focused or not interactable.
  void type(std::string_view chars);
  void backspace();

  bool wants(EventKind k) const override { return k == EventKind::Down || k == EventKind::Click; }
  void on_pointer_click(const PointerEvent& e) override;

 protected:
  void on_disabled() override;

 private:
  std::string text_;
  bool focused_ = false;
};

}  // namespace hw::engine::ui
