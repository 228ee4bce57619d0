#include "game/core/language_window.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/localization.hpp"

namespace hw::game {

using engine::ui::Placement;

engine::anim::Animator& build_splash_brush(engine::World& world, engine::GameObject& canvas) {
  engine::GameObject& brush = engine::ui::make_panel(world, canvas, "Brush", true);
  brush.get_component<engine::ui::Image>()->raycast_target = false;
  auto& a = brush.add_component<engine::anim::Animator>();
  auto c = std::make_shared<engine::anim::AnimatorController>();
  c->name = "Brush";
  c->states = {engine::anim::make_clip(chooselanguage::kSplashIn, 0.5f),
               engine::anim::make_clip(chooselanguage::kSplashOut, 0.5f)};
  a.controller = c;
  return a;
}

LanguageWindow build_language_window(engine::World& world, engine::GameObject& canvas, engine::anim::Animator* brush) {
  LanguageWindow out;
  engine::GameObject& w = engine::ui::make_image(world, canvas, "LanguageWindow", {{0.5f, 0.5f}, {700, 500}, {0, 0}});
  out.window = &w;
  auto& anim = w.add_component<engine::anim::Animator>();
  auto c = std::make_shared<engine::anim::AnimatorController>();
  c->name = "Modal Window";
  c->states = {engine::anim::make_clip(chooselanguage::kWindowIn, 0.4f),
               engine::anim::make_clip(chooselanguage::kWindowOut, 0.4f)};
  anim.controller = c;
  out.window_animator = &anim;
  out.buttons = &w.add_component<localization>();
  out.chooser = &w.add_component<chooselanguage>();
  if (brush) out.chooser->brushAnimator = brush->ref<engine::anim::Animator>();
  else out.chooser->enableSplash = false;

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
  float y = 150;
  for (const Entry& e : entries) {
    engine::GameObject& b = engine::ui::make_button(world, w, e.name, {{0.5f, 0.5f}, {400, 70}, {0, y}}, e.caption);
    b.get_component<engine::ui::Button>()->on_click.add_call(*out.buttons, e.method);
    y -= 85;
  }
  engine::GameObject& close = engine::ui::make_button(world, w, "LanguageClose", {{0.5f, 0.5f}, {300, 70}, {0, -200}});
  close.get_component<engine::ui::Button>()->on_click.add_call(*out.chooser, "ModalWindowOut");
  localise<TextLanguage>(close.transform().child(0)->game_object(), {"Закрыть", "Close", "Fechar", "Закрити"});
  return out;
}

}  // namespace hw::game
