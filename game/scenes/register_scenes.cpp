#include "game/scenes/register_scenes.hpp"

#include <filesystem>

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/lobby/player_list_item.hpp"
#include "game/lobby/player_manager.hpp"
#include "game/lobby/room_list_item.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/scenes/placeholder_avatar.hpp"
#include "game/scenes/scene_builders.hpp"
#include "game/scenes/ui_builders.hpp"
#include "game/scenes/workshop_scene.hpp"
#include "game/shop/shop_scene_steps.hpp"

namespace hw::game {

namespace {

using engine::GameObject;
using engine::World;
namespace ui = engine::ui;

struct SceneEntry {
  int index;
  const char* name;
  void (*build)(scenes::SceneContext&);
};

constexpr SceneEntry kScenes[] = {
    {scene_index::kMenu, "Menu", &scenes::build_menu_scene},
    {scene_index::kLobby, "Lobby", &scenes::build_lobby_scene},
    {scene_index::kMatch, "Match", &scenes::build_match_scene},
    {scene_index::kMatchLoading, "MatchLoading", &scenes::build_match_loading_scene},
    {scene_index::kReturnLoading, "ReturnLoading", &scenes::build_return_loading_scene},
};

void build_scene(World& world, const scenes::ScenesSettings& settings, const SceneEntry& entry) {
  std::string path = (std::filesystem::path(settings.assets_dir) / "levels" /
                      (std::string(scenes::level_file_of(entry.index)) + ".json"))
                         .string();
  scenes::LevelData level;
  if (auto loaded = scenes::load_level_file(path)) level = std::move(*loaded);
  else
    // A scene without its level still gets its interface and logic.
    world.log().error(logcat::scenes, "Scene " + std::string(entry.name) + ": " + loaded.error());
  scenes::SceneContext ctx{world, settings, entry.index, std::move(level)};
  scenes::build_level_objects(ctx);
  ctx.canvas = &scenes::make_canvas(world, "Canvas");
  entry.build(ctx);
  // Copy: an extension may add more extensions for later builds.
  std::vector<scenes::SceneStep> extra = world.shared<scenes::SceneExtensions>().by_scene[entry.index];
  for (auto& step : extra) step(ctx);
}

}  // namespace

void register_scenes(World& world, const scenes::ScenesSettings& settings) {
  scenes::register_templates(world);
  for (const SceneEntry& e : kScenes)
    world.scenes().add(e.index, e.name, [settings, e](World& w) { build_scene(w, settings, e); });
  register_workshop_scene(world, settings.assets_dir + "/workshop/garage.json");
  // Every client adds the same extensions in the same order, so scene view ids agree.
  add_shop_to_scenes(world);
}

namespace scenes {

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

  world.templates().add(kPlayerListItemTemplate, [](World& w) -> GameObject& {
    GameObject& o = w.create_object(kPlayerListItemTemplate);
    o.add_component<ui::RectTransform>();
    auto& t = o.add_component<ui::Text>();
    t.font_size = 36;
    t.alignment = ui::TextAlign::MiddleCenter;
    o.add_component<PlayerListItem>().text = t.ref<ui::Text>();
    return o;
  });
}

}  // namespace scenes

}  // namespace hw::game
