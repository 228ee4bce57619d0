#include "game/scenes/register_scenes.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/comms/voice_roster.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/text_language.hpp"
#include "game/lobby/player_list_item.hpp"
#include "game/lobby/player_manager.hpp"
#include "game/lobby/room_kick_button.hpp"
#include "game/lobby/room_list_item.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/scenes/lan_games_screen.hpp"
#include "game/scenes/placeholder_avatar.hpp"
#include "game/scenes/player_screens.hpp"
#include "game/scenes/scene_builders.hpp"
#include "game/scenes/scene_table.hpp"
#include "game/scenes/ui_builders.hpp"
#include "game/shop/shop_scene_steps.hpp"
#include "game/sound/game_sounds.hpp"

namespace hw::game {

namespace {

using engine::GameObject;
using engine::World;
namespace ui = engine::ui;

void build_scene(World& world, const scenes::ScenesSettings& settings, const scenes::SceneRow& row,
                 const std::string& content_path) {
  scenes::LevelData level;
  if (row.content == scenes::SceneContent::Level) {
    if (auto loaded = scenes::load_level_file(content_path)) level = std::move(*loaded);
    else
      // A scene without its level still gets its interface and logic.
      world.log().error(logcat::scenes, "Scene " + std::string(row.name) + ": " + loaded.error());
  }
  scenes::SceneContext ctx{world, settings, row.build_index, std::move(level)};
  ctx.content_path = content_path;
  if (row.content == scenes::SceneContent::Level) {
    scenes::build_level_objects(ctx);
    ctx.canvas = &scenes::make_canvas(world, "Canvas");
  }
  row.build(ctx);
  // Copy: an extension may add more extensions for later builds.
  std::vector<scenes::SceneStep> extra = world.shared<scenes::SceneExtensions>().by_scene[row.build_index];
  for (auto& step : extra) step(ctx);
}

}  // namespace

void register_scenes(World& world, const scenes::ScenesSettings& settings) {
  sound::register_game_sounds(world);
  scenes::register_templates(world);
  for (const scenes::SceneRow& row : scenes::scene_table())
    scenes::register_scene_row(world, settings, row,
                               scenes::content_path_of(world, settings.assets_dir, row.build_index));
  // Every client adds the same extensions in the same order, so scene view ids agree.
  add_shop_to_scenes(world);
  add_player_screens_to_scenes(world);
  sound::add_sounds_to_scenes(world);  // no network views: its place in the order is free
}

namespace scenes {

void register_scene_row(World& world, const ScenesSettings& settings, const SceneRow& row, std::string content_path) {
  engine::SceneInfo info{row.build_index, std::string(row.name), std::string(row.content_file)};
  world.scenes().add(std::move(info), [settings, row, path = std::move(content_path)](World& w) {
    build_scene(w, settings, row, path);
  });
}

void register_templates(World& world) {
  world.templates().add(kPlayerManagerTemplate, [](World& w) -> GameObject& {
    GameObject& o = w.create_object(kPlayerManagerTemplate);
    o.add_component<engine::NetworkView>();
    o.add_component<PlayerManager>().AllCharacters = {kAvatarTemplate};
    return o;
  });
  register_placeholder_avatar(world);
  // The full avatar replaces the placeholder under the same template name.
  register_avatar_templates(world);

  world.templates().add(kRoomListItemTemplate, [](World& w) -> GameObject& {
    GameObject& o = w.create_object(kRoomListItemTemplate);
    o.add_component<ui::RectTransform>();
    o.add_component<ui::Image>().color = engine::Color(0.18f, 0.18f, 0.22f, 1);
    auto& button = o.add_component<ui::Button>();
    auto& item = o.add_component<RoomListItem>();
    ui::Text& t = make_label(o, "Text", "", Place{{0.5f, 0.5f}, {600, 80}, {0, 0}}, 36);
    item.text = t.ref<ui::Text>();
    bind_click(button, item, "OnClick");
    return o;
  });

  register_lan_game_row(world);

  world.templates().add(kPlayerListItemTemplate, [](World& w) -> GameObject& {
    GameObject& o = w.create_object(kPlayerListItemTemplate);
    o.add_component<ui::RectTransform>();
    // The name between the master's Kick (left end) and the voice controls (right end).
    GameObject& name = ui::make_text(w, o, "PlayerName", {{0, 0.5f}, {220, 56}, {232, 0}}, "");
    auto& t = *name.get_component<ui::Text>();
    t.font_size = 30;
    t.alignment = ui::TextAlign::MiddleCenter;
    t.raycast_target = false;
    o.add_component<PlayerListItem>().text = t.ref<ui::Text>();
    // Mute and volume of the player the row names, at its right end.
    add_voice_controls(o, false);
    // The master's "Kick" at its left end.
    auto& kick = o.add_component<RoomKickButton>();
    GameObject& kb = ui::make_button(w, o, "KickButton", {{0, 0.5f}, {110, 48}, {60, 0}});
    // Clear of the button's rim, as the other buttons' captions are.
    GameObject& kc =
        ui::make_text(w, kb, "KickCaption", {{0.5f, 0.5f}, {110 - 2 * 8.8f, 48 - 2 * 3.84f}, {0, 0}}, "Kick");
    kc.get_component<ui::Text>()->font_size = 18;
    kc.get_component<ui::Text>()->alignment = ui::TextAlign::MiddleCenter;
    kc.get_component<ui::Text>()->raycast_target = false;
    localise<TextLanguage>(kc, FourTexts{"Выгнать", "Kick", "Expulsar", "Вигнати"});
    kb.get_component<ui::Button>()->on_click.add_call(kick, "Kick");
    kb.set_active(false);
    kick.button = kb.ref();
    return o;
  });
}

}  // namespace scenes

}  // namespace hw::game
