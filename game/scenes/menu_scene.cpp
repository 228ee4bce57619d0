#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/render/light.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/interface_clips.hpp"
#include "game/lobby/bundle_web_loader.hpp"
#include "game/lobby/lan_games.hpp"
#include "game/lobby/menu_loader.hpp"
#include "game/scenes/global_chat_screen.hpp"
#include "game/scenes/lan_games_screen.hpp"
#include "game/scenes/night_look.hpp"
#include "game/scenes/scene_builders.hpp"
#include "game/settings/settings_scene_steps.hpp"
#include "game/workshop/workshop_door.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

void build_menu_scene(SceneContext& ctx) {
  engine::World& w = ctx.world;
  GameObject& canvas = *ctx.canvas;
  // A LAN game is chosen for one visit to the lobby; back in the menu the regions hold again.
  w.shared<LanChoice>() = {};
  // The solo-play fade ("isPlay") and the menu fade ("alphaa") run on the canvas.
  clips::add_fade_group(canvas);
  auto& canvas_anim = canvas.add_component<engine::anim::Animator>();
  canvas_anim.controller = clips::menu_canvas();

  GameObject& music = w.create_object("Music");
  auto& music_source = music.add_component<engine::audio::AudioSource>();
  music_source.loop = true;
  music_source.clip = engine::audio::make_clip("menu_music", 60.0f);
  // Through the settings' mixer, so the music slider reaches it.
  music_source.output_mixer = game_mixer(w);
  music_source.output_group = "Music";

  GameObject& loader_obj = make_rect(canvas, "MenuLoader", Place{{0.5f, 0.5f}, {1280, 720}, {0, 0}});
  clips::add_fade_group(loader_obj);
  loader_obj.add_component<engine::anim::Animator>().controller = clips::menu_loader();
  auto& own_source = loader_obj.add_component<engine::audio::AudioSource>();
  own_source.play_on_awake = false;
  auto& loader = loader_obj.add_component<MenuLoader>();
  loader.animtwo = canvas_anim.ref<engine::anim::Animator>();
  loader.audio1 = music_source.ref<engine::audio::AudioSource>();
  loader.din = engine::audio::make_clip("din", 1.0f);

  GameObject& solo_obj = w.create_object("launcher2");
  auto& solo = solo_obj.add_component<launcher2>();
  solo.canvas = canvas.get_component<ui::Canvas>()->ref<ui::Canvas>();

  make_label(loader_obj, "Title", "HUSHWOOD", Place{{0.5f, 0.5f}, {900, 140}, {0, 215}}, 96);
  // The column: play, solo, then the settings button (added with the settings panel at
  // y -100), then exit.
  bind_click(make_button(loader_obj, "StartButton", Texts{"Играть", "Play", "Jogar", "Грати"},
                         Place{{0.5f, 0.5f}, {420, 76}, {0, 80}}),
             loader, "OnClickStart");
  bind_click(make_button(loader_obj, "SoloButton", Texts{"Одиночная игра", "Solo", "Solo", "Одиночна гра"},
                         Place{{0.5f, 0.5f}, {420, 76}, {0, -10}}),
             solo, "StartGame");
  bind_click(make_button(loader_obj, "ExitButton", Texts{"Выход", "Exit", "Sair", "Вихід"},
                         Place{{0.5f, 0.5f}, {420, 76}, {0, -190}}),
             loader, "OnClickExit");

  // ---- the car workshop (scene 5) ----
  GameObject& workshop_door = w.create_object("WorkshopDoor");
  bind_click(make_button(loader_obj, "WorkshopButton", Texts{"Мастерская", "Workshop", "Oficina", "Майстерня"},
                         Place{{1, 0}, {300, 70}, {-170, 60}}),
             workshop_door.add_component<workshop::WorkshopDoor>(), "OpenWorkshop");
  // ---- end of the car workshop ----

  add_global_chat_screen(ctx, loader_obj);
  add_lan_games_screen(ctx, loader_obj);

  // Solo play reaches the match without the lobby, so the room singleton starts here.
  add_room_manager(ctx);

  if (!ctx.settings.bundle_url.empty()) {
    // The indicator is its own object: hiding it must not stop the loader's routine.
    GameObject& busy = make_rect(canvas, "LoadBundle", Place{{1, 0}, {64, 64}, {-48, 48}});
    busy.add_component<ui::Image>().color = engine::Color(1, 1, 1, 0.6f);
    GameObject& bl = w.create_object("BundleWebLoader");
    auto& bundle = bl.add_component<BundleWebLoader>();
    bundle.loadBundle = busy.ref();
    bundle.bundleUrl = ctx.settings.bundle_url;
    bundle.assetName = ctx.settings.bundle_asset;
  }
  // The same night forest as the match behind the menu, with a lantern by the path.
  add_night(w);
  GameObject& lantern = w.create_object("MenuLantern");
  lantern.transform().set_position({1.6f, 1.3f, -1.5f});
  auto& glow = lantern.add_component<engine::Light>();
  glow.type = engine::LightType::Point;
  glow.color = {1.0f, 0.75f, 0.45f};
  glow.intensity = 1.6f;
  glow.range = 12.0f;
  lantern.add_component<LampFlicker>().seed = 77;
  add_main_camera(ctx);
}

}  // namespace hw::game::scenes
