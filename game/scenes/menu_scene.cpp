#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/player_move.hpp"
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
  // The same night forest as the match behind the menu, with a lantern hanging by the path
  // in the open space right of the buttons. A tap takes it up: it comes to a holding point
  // in front of the view and its glow moves with it (nothing networked in the menu).
  add_night(w);
  GameObject& lantern = w.create_object("MenuLantern");
  lantern.transform().set_position({2.4f, 1.5f, -1.5f});
  auto& glow = lantern.add_component<engine::Light>();
  glow.type = engine::LightType::Point;
  glow.color = {1.0f, 0.75f, 0.45f};
  glow.intensity = 1.6f;
  glow.range = 12.0f;
  lantern.add_component<LampFlicker>().seed = 77;
  // A dark cap and base around a glass that glows amber: bright enough to read as the light,
  // dim enough that the night's exposure does not turn it into a white box.
  engine::Material frame;
  frame.color = {0.1f, 0.08f, 0.06f, 1};
  for (float y : {0.1f, -0.1f}) {
    GameObject& plate = w.create_object(y > 0 ? "Cap" : "Base", &lantern);
    plate.transform().set_local_position({0, y, 0});
    plate.transform().set_local_scale({0.2f, 0.04f, 0.2f});
    engine::add_primitive(plate, engine::PrimitiveType::Cube, frame);
  }
  engine::Material glass;
  glass.color = {0.5f, 0.32f, 0.12f, 1};
  glass.emission_color = {0.3f, 0.16f, 0.05f, 1};
  GameObject& pane = w.create_object("Glass", &lantern);
  pane.transform().set_local_scale({0.14f, 0.16f, 0.14f});
  engine::add_primitive(pane, engine::PrimitiveType::Cube, glass);
  auto& body = lantern.add_component<engine::Rigidbody>();
  body.set_kinematic(true);
  lantern.add_component<engine::BoxCollider>().size = {0.3f, 0.4f, 0.3f};
  GameObject& camera = add_main_camera(ctx);
  // Held up at eye height, to the right, in the gap between the menu's button columns.
  GameObject& hold = w.create_object(std::string(avatar_names::kDestination), &camera);
  hold.transform().set_local_position({0.68f, -0.03f, 1.6f});
  lantern.add_component<pickup>().theDest = hold.ref();
}

}  // namespace hw::game::scenes
