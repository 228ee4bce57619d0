#pragma once
// Builds the first-start language window for a menu scene: the window (its animator,
// chooselanguage and the four language buttons bound to localization) and, optionally,
// the splash brush whose transition plays with it. Call inside World::build.
#include "engine/anim/animator.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

class chooselanguage;
class localization;

struct LanguageWindow {
  engine::GameObject* window = nullptr;  // "LanguageWindow"
  chooselanguage* chooser = nullptr;
  localization* buttons = nullptr;
  engine::anim::Animator* window_animator = nullptr;
};

// The splash transition ("Brush"): an animator with the states "Transition In" and
// "Transition Out".
engine::anim::Animator& build_splash_brush(engine::World& world, engine::GameObject& canvas);

// The title "LanguageTitle", buttons "LanguageRu", "LanguageEng", "LanguagePor",
// "LanguageUkr" and the close button "LanguageClose"; Escape closes the open window too.
// With no brush, enableSplash is off.
LanguageWindow build_language_window(engine::World& world, engine::GameObject& canvas, engine::anim::Animator* brush);

}  // namespace hw::game
