#include "game/scenes/lan_games_screen.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "game/core/back_key.hpp"
#include "game/lobby/lan_games.hpp"
#include "game/lobby/menu.hpp"
#include "game/scenes/scene_context.hpp"
#include "game/scenes/ui_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

namespace {
const Texts kTitle{"Игры в сети", "LAN games", "Jogos na rede", "Ігри в мережі"};
const Texts kRefresh{"Обновить", "Refresh", "Atualizar", "Оновити"};
const Texts kClose{"Закрыть", "Close", "Fechar", "Закрити"};
}  // namespace

void add_lan_games_screen(SceneContext& ctx, GameObject& button_parent) {
  // Its own canvas over the menu, like the global chat's, so nothing behind takes its taps.
  GameObject& canvas = make_canvas(ctx.world, "LanGamesCanvas", 7);
  GameObject& screen = make_panel(canvas, "LanGamesScreen");
  auto& menu = screen.add_component<Menu>();
  menu.menuName = "langames";
  auto& games = screen.add_component<LanGames>();
  games.appId = ctx.settings.server.app_id;
  games.destinationHost = ctx.settings.lan_discovery_host;
  games.destinationPort = ctx.settings.lan_discovery_port;
  games.rowTemplate = kLanGameRowTemplate;
  GameObject& frame = make_rect(screen, "LanGamesFrame", Place{{0.5f, 0.5f}, {900, 600}, {0, 0}});
  // Opaque: the first start's language window may be open beneath it.
  frame.add_component<ui::Image>().color = engine::Color(0.1f, 0.11f, 0.14f, 0.98f);
  make_localised_label(frame, "LanGamesTitle", kTitle, Place{{0.5f, 1}, {600, 60}, {0, -30}});
  GameObject& list = make_list(frame, "LanGamesList", Place{{0.5f, 0.5f}, {820, 400}, {0, -10}});
  games.content = list.ref();
  games.status = make_label(frame, "LanGamesStatus", "", Place{{0.5f, 0.5f}, {820, 60}, {0, 120}}, 30).ref<ui::Text>();
  bind_click(make_button(frame, "LanGamesRefreshButton", kRefresh, Place{{0.5f, 0}, {240, 60}, {0, 45}}), games,
             "Search");
  bind_click(make_button(frame, "LanGamesCloseButton", kClose, Place{{1, 1}, {180, 60}, {-95, -30}}), menu, "Close");
  // Escape closes it, as it does the menu's other screens.
  screen.add_component<BackKey>().on_back.add_call(menu, "Close");
  bind_click(make_button(button_parent, "LanGamesButton", kTitle, Place{{1, 0}, {300, 70}, {-170, 240}}), menu, "Open");
  screen.set_active(false);
}

void register_lan_game_row(engine::World& world) {
  world.templates().add(kLanGameRowTemplate, [](engine::World& w) -> GameObject& {
    GameObject& o = w.create_object(kLanGameRowTemplate);
    o.add_component<ui::RectTransform>();
    o.add_component<ui::Image>().color = engine::Color(0.18f, 0.18f, 0.22f, 1);
    auto& button = o.add_component<ui::Button>();
    auto& row = o.add_component<LanGameRow>();
    ui::Text& t = make_label(o, "Text", "", Place{{0.5f, 0.5f}, {780, 80}, {0, 0}}, 32);
    row.text = t.ref<ui::Text>();
    bind_click(button, row, "OnClick");
    return o;
  });
}

}  // namespace hw::game::scenes
