#include "game/scenes/player_screens.hpp"

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/comms/nickname_widgets.hpp"
#include "game/core/back_key.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/language_window.hpp"
#include "game/core/localised_label.hpp"
#include "game/lobby/launcher.hpp"
#include "game/lobby/match_exit.hpp"
#include "game/lobby/menu.hpp"
#include "game/lobby/multiplayer_menu.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/pause/match_hud.hpp"
#include "game/scenes/scene_builders.hpp"
#include "game/scenes/scene_context.hpp"
#include "game/settings/misc_settings.hpp"
#include "game/settings/settings_scene_steps.hpp"
#include "game/shop/shop_scene_steps.hpp"

namespace hw::game {

namespace ui = engine::ui;
using engine::GameObject;

namespace scenes {

namespace {
// Canvases over the menu's own: the settings panel, then the language window on top.
constexpr int kMenuSettingsSortOrder = 4;
constexpr int kLanguageSortOrder = 5;

// A band of a flag: the part (x0, y0)..(x1, y1) of it, in fractions from its bottom-left.
void band(engine::World& w, GameObject& flag, const char* name, engine::Vec4 box, engine::Color colour) {
  GameObject& o = w.create_object(name, &flag);
  auto& rt = o.add_component<ui::RectTransform>();
  rt.anchor_min = {box.x, box.y};
  rt.anchor_max = {box.z, box.w};
  rt.size_delta = {0, 0};
  auto& img = o.add_component<ui::Image>();
  img.color = colour;
  img.raycast_target = false;
}

// The flag of each language on the language button, one shown at a time by Filtringbutton,
// so the button says which language is on before it is opened. English shows St George's
// cross, which bands of colour can draw. Each flag is a full band with the others over it,
// so the bands' rounded corners show the flag, not the button. White is a shade off pure
// white, which the interface draws as an unstyled panel.
void add_language_flags(engine::World& w, GameObject& button) {
  auto flag = [&](const char* name) -> GameObject& {
    return ui::make_rect(w, button, name, {{0, 0.5f}, {48, 32}, {34, 0}});
  };
  const engine::Color white(0.96f, 0.96f, 0.96f, 1);
  GameObject& ru = flag("FlagRu");
  band(w, ru, "White", {0, 0, 1, 1}, white);
  band(w, ru, "Blue", {0, 1 / 3.0f, 1, 2 / 3.0f}, engine::Color(0.0f, 0.22f, 0.65f, 1));
  band(w, ru, "Red", {0, 0, 1, 1 / 3.0f}, engine::Color(0.84f, 0.17f, 0.12f, 1));
  GameObject& eng = flag("FlagEng");
  band(w, eng, "White", {0, 0, 1, 1}, white);
  band(w, eng, "RedAcross", {0, 0.39f, 1, 0.61f}, engine::Color(0.80f, 0.07f, 0.18f, 1));
  band(w, eng, "RedDown", {0.43f, 0, 0.57f, 1}, engine::Color(0.80f, 0.07f, 0.18f, 1));
  GameObject& por = flag("FlagPor");
  band(w, por, "Red", {0, 0, 1, 1}, engine::Color(1.0f, 0.0f, 0.0f, 1));
  band(w, por, "Green", {0, 0, 0.4f, 1}, engine::Color(0.0f, 0.4f, 0.0f, 1));
  GameObject& ukr = flag("FlagUkr");
  band(w, ukr, "Yellow", {0, 0, 1, 1}, engine::Color(1.0f, 0.84f, 0.0f, 1));
  band(w, ukr, "Blue", {0, 0.5f, 1, 1}, engine::Color(0.0f, 0.36f, 0.73f, 1));

  auto& shown = button.add_component<Filtringbutton>();
  shown.dropRu = ru.ref();
  shown.dropEu = eng.ref();
  shown.dropPor = por.ref();
  shown.dropUkr = ukr.ref();
  // Until the first frame picks one, only the default language's flag.
  for (GameObject* f : {&eng, &por, &ukr}) f->set_active(false);
}
}  // namespace

void add_menu_screens(SceneContext& ctx) {
  engine::World& w = ctx.world;
  GameObject* menu = w.find(kMenuButtonsObject);
  if (!menu) {
    w.log().error(logcat::scenes, std::string("Menu scene has no ") + kMenuButtonsObject +
                                      "; the language, nickname and settings controls are left out");
    return;
  }
  w.build([&] {
    // The top-left row: language, then the nickname.
    GameObject& language_canvas = ui::make_canvas(w, "LanguageCanvas", kLanguageSortOrder);
    engine::anim::Animator& brush = build_splash_brush(w, language_canvas);
    LanguageWindow window = build_language_window(w, language_canvas, &brush);
    GameObject& language = ui::make_button(w, *menu, "LanguageButton", {{0, 1}, {240, 64}, {140, -50}});
    GameObject& caption = language.transform().child(0)->game_object();
    // The caption right of the flag.
    caption.get_component<ui::RectTransform>()->set_fixed({0.5f, 0.5f}, {170, 64}, {32, 0});
    localise<TextLanguagePing>(caption, {"Язык", "Language", "Idioma", "Мова"});
    add_language_flags(w, language);
    language.get_component<ui::Button>()->on_click.add_call(*window.chooser, "ModalWindowIn");

    build_nickname_field(w, *menu, {{0, 1}, {340, 64}, {620, -50}});

    GameObject* openers = w.find(kShopOpeners);
    GameObject& settings_canvas = ui::make_canvas(w, "SettingsCanvas", kMenuSettingsSortOrder);
    add_settings(w, settings_canvas, *menu, {{0.5f, 0.5f}, {420, 76}, {0, -100}}, menu, openers ? openers : menu);
  });
}

namespace {

// Escape on a lobby panel does what the panel's way back does.
void add_lobby_back_keys(SceneContext& ctx) {
  engine::World& w = ctx.world;
  GameObject* mo = w.find("MenuManager");
  auto* mm = mo ? mo->get_component<MenuManager>() : nullptr;
  // By the scene's object: the Launcher registers itself only once the build is done.
  Launcher* launcher = lobby_launcher(ctx);
  GameObject* back_obj = w.find("MultiplayerMenu");
  auto* back = back_obj ? back_obj->get_component<MultiplayerMenu>() : nullptr;
  if (!mm || !launcher || !back) {
    w.log().error(logcat::scenes,
                  "Lobby scene lacks its MenuManager, Launcher or MultiplayerMenu; Escape does nothing there");
    return;
  }
  w.build([&] {
    for (auto& ref : mm->menus) {
      Menu* m = ref.get();
      if (!m) continue;
      const std::string& name = m->menuName;
      if (name == panels::kLoading || name == panels::kExit) continue;  // nothing to go back to
      auto& key = m->game_object().add_component<BackKey>().on_back;
      if (name == panels::kFindRoom) key.add_call(*back, "DisconnectPlayer");
      else if (name == panels::kFindsRoom) key.add_call(*launcher, "CancelSearch");
      else if (name == panels::kRoom) key.add_call(*launcher, "LeaveRoom");
      else key.add_call(*mm, "OpenMenu", {engine::CallValue(std::string(panels::kFindRoom))});
    }
  });
}

}  // namespace

void add_lobby_screens(SceneContext& ctx) {
  engine::World& w = ctx.world;
  add_lobby_back_keys(ctx);
  if (ctx.canvas)
    build_own_name_label<NickNameMenu>(w, *ctx.canvas, {{1, 1}, {360, 50}, {-200, -35}}).text.get()->alignment =
        ui::TextAlign::MiddleRight;
  build_connection_lost_panel(w);
}

void add_match_screens(SceneContext& ctx) {
  engine::World& w = ctx.world;
  build_match_hud(w);
  build_connection_lost_panel(w);
  // The post-effects of the match's look; the stored setting decides whether it runs.
  w.build([&] {
    GameObject& effects = w.create_object("PostEffects");
    effects.add_component<engine::PostProcessVolume>();
    w.create_object("PostEffectsSwitch").add_component<enbturn>().enb = effects.ref();
  });
}

}  // namespace scenes

namespace {
struct PlayerScreensAdded {
  bool done = false;
};
}  // namespace

void add_player_screens_to_scenes(engine::World& world) {
  auto& added = world.shared<PlayerScreensAdded>();
  if (added.done) return;
  added.done = true;
  scenes::add_scene_extension(world, scene_index::kMenu, &scenes::add_menu_screens);
  scenes::add_scene_extension(world, scene_index::kLobby, &scenes::add_lobby_screens);
  scenes::add_scene_extension(world, scene_index::kMatch, &scenes::add_match_screens);
}

}  // namespace hw::game
