#include "engine/core/world.hpp"
#include "game/lobby/load_scene.hpp"
#include "game/lobby/multiplayer_menu.hpp"
#include "game/scenes/match_chat.hpp"
#include "game/scenes/match_horror.hpp"
#include "game/scenes/scene_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;

void build_match_scene(SceneContext& ctx) {
  add_spawn_holders(ctx);
  add_spawners(ctx);
  add_main_camera(ctx);
  // The end screens' way back to the menu; the pause menu (a scene extension) leaves the
  // room first.
  GameObject& mo = ctx.world.create_object("MultiplayerMenu");
  auto& leave = mo.add_component<MultiplayerMenu>();
  add_horror_match(ctx, &leave);
  add_room_chat(ctx);
}

void build_match_loading_scene(SceneContext& ctx) {
  engine::ui::Image& bar = add_loading_screen(ctx);
  GameObject& o = ctx.world.create_object("LoadScene");
  o.add_component<LoadScene>().LoadBar = bar.ref<engine::ui::Image>();
}

void build_return_loading_scene(SceneContext& ctx) {
  engine::ui::Image& bar = add_loading_screen(ctx);
  GameObject& o = ctx.world.create_object("LoadMenuScene");
  o.add_component<LoadMenuScene>().LoadBar = bar.ref<engine::ui::Image>();
}

}  // namespace hw::game::scenes
