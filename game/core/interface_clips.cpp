#include "game/core/interface_clips.hpp"

#include "engine/anim/clip_builder.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/chooselanguage.hpp"

namespace hw::game::clips {

using engine::Color;
using engine::Vec3;
using engine::anim::AnimatorController;
using engine::anim::ClipBuilder;
using engine::anim::ControllerRef;

namespace {

ControllerRef controller(std::string name, std::vector<engine::anim::ClipRef> states, std::string start = {},
                         std::vector<engine::anim::AnimatorTransition> transitions = {}) {
  auto c = std::make_shared<AnimatorController>();
  c->name = std::move(name);
  c->states = std::move(states);
  c->default_state = std::move(start);
  c->transitions = std::move(transitions);
  return c;
}

// A fade to nothing that stops taking the pointer at its first frame.
engine::anim::ClipRef fade_away(std::string name, float seconds) {
  return ClipBuilder(std::move(name), seconds)
      .group_alpha({{0, 1}, {seconds, 0}})
      .blocks_raycasts({{0, false}})
      .interactable({{0, false}})
      .build();
}

}  // namespace

ControllerRef menu_canvas() {
  return controller("Menu Canvas", {fade_away("alphaa", 1.0f), fade_away("isPlay", 1.0f)}, {},
                    {{"", "isPlay", "isPlay", true}});
}

ControllerRef menu_loader() {
  return controller("Menu Loader", {ClipBuilder("zatuhanie", 0.8f)
                                        .group_alpha({{0, 1}, {0.8f, 0}})
                                        .interactable({{0, false}})
                                        .scale({{0, Vec3(1)}, {0.8f, Vec3(0.94f, 0.94f, 1)}})
                                        .build()});
}

ControllerRef modal_window() {
  auto hidden = ClipBuilder("Hidden", 0.0f)
                    .group_alpha({{0, 0}})
                    .blocks_raycasts({{0, false}})
                    .interactable({{0, false}})
                    .active({{0, false}}, kModalWindowBack)
                    .build();
  auto in = ClipBuilder(chooselanguage::kWindowIn, 0.4f)
                .group_alpha({{0, 0}, {0.4f, 1}})
                .blocks_raycasts({{0, true}})
                .interactable({{0, true}})
                .active({{0, true}}, kModalWindowBack)
                .scale({{0, Vec3(0.85f, 0.85f, 1)}, {0.4f, Vec3(1)}})
                .build();
  auto out = ClipBuilder(chooselanguage::kWindowOut, 0.3f)
                 .group_alpha({{0, 1}, {0.3f, 0}})
                 .blocks_raycasts({{0, false}})
                 .interactable({{0, false}})
                 .active({{0, false}}, kModalWindowBack)
                 .scale({{0, Vec3(1)}, {0.3f, Vec3(0.92f, 0.92f, 1)}})
                 .build();
  return controller("Modal Window", {hidden, in, out}, "Hidden");
}

ControllerRef splash_brush() {
  const Color clear(0, 0, 0, 0), veil(0.02f, 0.02f, 0.04f, 0.65f);
  return controller("Brush",
                    {ClipBuilder("Clear", 0.0f).color({{0, clear}}).blocks_raycasts({{0, false}}).build(),
                     ClipBuilder(chooselanguage::kSplashOut, 0.5f)
                         .color({{0, clear}, {0.5f, veil}})
                         .blocks_raycasts({{0, true}})
                         .build(),
                     ClipBuilder(chooselanguage::kSplashIn, 0.5f)
                         .color({{0, veil}, {0.5f, clear}})
                         .blocks_raycasts({{0, false}})
                         .build()},
                    "Clear");
}

ControllerRef death_panel() {
  auto hidden = ClipBuilder("Hidden", 0.0f).group_alpha({{0, 0}}).build();
  auto die = ClipBuilder("Die", 1.0f)
                 .group_alpha({{0, 0}, {1.0f, 1}})
                 .scale({{0, Vec3(1.1f, 1.1f, 1)}, {1.0f, Vec3(1)}})
                 .build();
  return controller("CanvasDie", {hidden, die}, "Hidden", {{"", "Die", "isDie", true}});
}

ControllerRef voice_button() {
  // Played every frame by the voice switch, so each state is one steady look.
  return controller("Voice Button",
                    {ClipBuilder("voicechat", 0.0f).color({{0, Color(0.45f, 0.45f, 0.5f, 0.9f)}}).build(),
                     ClipBuilder("voicechat2", 0.0f).color({{0, Color(0.2f, 0.75f, 0.35f, 1)}}).build()});
}

engine::ui::CanvasGroup& add_fade_group(engine::GameObject& object) {
  if (auto* g = object.get_component<engine::ui::CanvasGroup>()) return *g;
  return object.add_component<engine::ui::CanvasGroup>();
}

}  // namespace hw::game::clips
