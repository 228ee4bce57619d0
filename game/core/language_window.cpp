#include "game/core/language_window.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/back_key.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/interface_clips.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/localization.hpp"

namespace hw::game {

using engine::ui::Placement;

engine::anim::Animator& build_splash_brush(engine::World& world, engine::GameObject& canvas) {
  engine::GameObject& brush = engine::ui::make_panel(world, canvas, "Brush", true);
  // Clear until the window opens: the veil's colour is the brush clips' to set.
  brush.get_component<engine::ui::Image>()->color = engine::Color(0, 0, 0, 0);
  // The veil lies over the whole screen under the window: while the window is open it
  // takes every tap that misses the window, so nothing behind it answers. It does
  // nothing with them; only the window's own buttons and Escape close it.
  engine::ui::CanvasGroup& group = clips::add_fade_group(brush);
  group.blocks_raycasts = false;
  group.interactable = false;
  auto& a = brush.add_component<engine::anim::Animator>();
  a.controller = clips::splash_brush();
  return a;
}

LanguageWindow build_language_window(engine::World& world, engine::GameObject& canvas, engine::anim::Animator* brush) {
  LanguageWindow out;
  engine::GameObject& w = engine::ui::make_image(world, canvas, "LanguageWindow", {{0.5f, 0.5f}, {700, 530}, {0, 0}});
  out.window = &w;
  // Hidden (and letting taps through) until "Modal Window In" plays; it stays active so
  // chooselanguage can open it a second after the first start.
  engine::ui::CanvasGroup& group = clips::add_fade_group(w);
  group.alpha = 0.0f;
  group.blocks_raycasts = false;
  group.interactable = false;
  auto& anim = w.add_component<engine::anim::Animator>();
  anim.controller = clips::modal_window();
  out.window_animator = &anim;
  out.buttons = &w.add_component<localization>();
  out.chooser = &w.add_component<chooselanguage>();
  if (brush) out.chooser->brushAnimator = brush->ref<engine::anim::Animator>();
  else out.chooser->enableSplash = false;
  // Escape closes the window as its close button does. The clips switch this child on
  // with the window, so a hidden window leaves Escape to the screen under it.
  engine::GameObject& back = world.create_object(clips::kModalWindowBack, &w);
  back.add_component<BackKey>().on_back.add_call(*out.chooser, "ModalWindowOut");
  back.set_active(false);

  engine::GameObject& title = engine::ui::make_text(world, w, "LanguageTitle", {{0.5f, 0.5f}, {660, 80}, {0, 205}}, "",
                                                    engine::ui::TextKind::Rich);
  title.get_component<engine::ui::Text>()->alignment = engine::ui::TextAlign::MiddleCenter;
  localise<TextLanguage2>(title, {"Выберите язык", "Choose a language", "Escolha o idioma", "Оберіть мову"});

  struct Entry {
    const char* name;
    const char* caption;
    const char* method;
  };
  // Each language is written in its own language, so a player can find theirs.
  const Entry entries[] = {{"LanguageRu", "Русский", "Ru"},
                           {"LanguageEng", "English", "Eng"},
                           {"LanguagePor", "Português", "Por"},
                           {"LanguageUkr", "Українська", "Ukr"}};
  float y = 110;
  for (const Entry& e : entries) {
    engine::GameObject& b = engine::ui::make_button(world, w, e.name, {{0.5f, 0.5f}, {400, 60}, {0, y}}, e.caption);
    b.get_component<engine::ui::Button>()->on_click.add_call(*out.buttons, e.method);
    if (auto* t = b.transform().child(0)->game_object().get_component<engine::ui::Text>()) t->font_size = 36;
    y -= 70;
  }
  engine::GameObject& close = engine::ui::make_button(world, w, "LanguageClose", {{0.5f, 0.5f}, {300, 60}, {0, -195}});
  close.get_component<engine::ui::Button>()->on_click.add_call(*out.chooser, "ModalWindowOut");
  localise<TextLanguage>(close.transform().child(0)->game_object(), {"Закрыть", "Close", "Fechar", "Закрити"});
  return out;
}

}  // namespace hw::game
