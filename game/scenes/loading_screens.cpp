// The match loading screen comes in two kinds, one per way into the match. In a room the
// room's level load moves every player together, so the screen shows the service's
// progress (build_match_loading_scene). Alone in the offline room nobody else is moved: the
// screen then loads the match with the engine's own load and shows how far it is, bar and
// percentage (loadme). Only one of the two is ever built, so no second load competes.
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/lobby/load_scene.hpp"
#include "game/scenes/scene_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

void build_match_loading(SceneContext& ctx) {
  if (!engine::NetworkSystem::of(ctx.world).client().offline_mode()) {
    build_match_loading_scene(ctx);
    return;
  }
  ui::Image& bar = add_loading_screen(ctx);
  engine::Transform* screen = ctx.canvas->transform().find("LoadingScreen");
  GameObject& parent = screen ? screen->game_object() : *ctx.canvas;
  ui::Text& percent = make_label(parent, "LoadPercent", "", Place{{0.5f, 0.5f}, {300, 60}, {0, -100}}, 36);
  auto& loader = ctx.world.create_object("loadme").add_component<loadme>();
  loader.LoadBar = bar.ref<ui::Image>();
  loader.BarTxt = percent.ref<ui::Text>();
}

}  // namespace hw::game::scenes
