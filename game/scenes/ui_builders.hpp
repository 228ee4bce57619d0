#pragma once
// Helpers that build the interface of a scene: canvases, panels, labels with their four
// texts, buttons bound to named methods, input fields and scrolling lists. Screens of
// every subsystem use them, so the scenes look and behave alike.
//
// Positions are screen pixels relative to the parent's rectangle: `anchor` is a fraction
// of the parent (0.5, 0.5 is its centre), `pos` the offset of the element's centre from it.
#include <string>
#include <string_view>

#include "engine/core/call_args.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/selectable.hpp"
#include "game/core/text_language.hpp"

namespace hw::game::scenes {

// A label's four texts: Russian, English, Portuguese, Ukrainian.
struct Texts {
  std::string ru, eng, por, ukr;
};

struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 size{300, 80};
  engine::Vec2 pos{0, 0};
};

engine::GameObject& make_canvas(engine::World& world, std::string name, int sort_order = 0);
// A full-size panel under `parent` with a background image (clear: none drawn).
engine::GameObject& make_panel(engine::GameObject& parent, std::string name,
                               engine::Color background = engine::Color(0.05f, 0.05f, 0.07f, 0.92f));
engine::GameObject& make_rect(engine::GameObject& parent, std::string name, const Place& place);

engine::ui::Text& make_label(engine::GameObject& parent, std::string name, std::string_view text, const Place& place,
                             int font_size = 32, engine::ui::TextKind kind = engine::ui::TextKind::Plain);
// A label that follows the language, through the localised-text class L.
template <class L = TextLanguage>
L& make_localised_label(engine::GameObject& parent, std::string name, const Texts& texts, const Place& place) {
  engine::ui::Text& t = make_label(parent, std::move(name), texts.ru, place);
  L& l = t.game_object().add_component<L>();
  t.kind = l.label_kind();
  l.text = t.ref<engine::ui::Text>();
  l.textRu = texts.ru;
  l.textEng = texts.eng;
  l.textPor = texts.por;
  l.textUkr = texts.ukr;
  return l;
}

// A button with a localised caption child named "Text".
engine::ui::Button& make_button(engine::GameObject& parent, std::string name, const Texts& caption, const Place& place);
// Binds a click to a named method of `target`.
void bind_click(engine::ui::Button& button, engine::Component& target, std::string method, engine::CallArgs args = {});

engine::ui::InputField& make_input_field(engine::GameObject& parent, std::string name, const Place& place);
// A filled image for progress bars (fill 0).
engine::ui::Image& make_bar(engine::GameObject& parent, std::string name, const Place& place);

// A scrolling list; returns the content object that rows go under (stacked top-down).
engine::GameObject& make_list(engine::GameObject& parent, std::string name, const Place& place, float row_height = 90);

}  // namespace hw::game::scenes
