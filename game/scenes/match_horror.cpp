// The horror half of the match scene: the "match" section of the level file turned into
// pages, monsters, zones, hiding spots, triggers, lights and the end screens, and the
// navigation surface baked from the finished level.
#include "game/scenes/match_horror.hpp"

#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/ai/agent.hpp"
#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/tags.hpp"
#include "game/match/ambush.hpp"
#include "game/match/hiding.hpp"
#include "game/match/level_triggers.hpp"
#include "game/match/match_bodies.hpp"
#include "game/match/match_end.hpp"
#include "game/match/match_level.hpp"
#include "game/match/match_names.hpp"
#include "game/match/monster.hpp"
#include "game/match/weeper.hpp"
#include "game/scenes/match_death.hpp"
#include "game/scenes/match_equipment.hpp"
#include "game/scenes/night_look.hpp"
#include "game/scenes/scene_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;
namespace ui = engine::ui;
namespace audio = engine::audio;

namespace {

GameObject& placed(SceneContext& ctx, const MatchPose& p, const std::string& fallback_name) {
  GameObject& o = ctx.world.create_object(p.name.empty() ? fallback_name : p.name);
  o.transform().set_position(p.position);
  o.transform().set_euler_angles(p.euler);
  return o;
}

engine::BoxCollider& trigger_box(GameObject& o, const Vec3& size) {
  auto& box = o.add_component<engine::BoxCollider>();
  box.size = size;
  box.set_trigger(true);
  return box;
}

GameObject& shape(SceneContext& ctx, GameObject& parent, const char* name, engine::PrimitiveType type, Vec3 pos,
                  Vec3 scale, Vec4 color) {
  GameObject& o = ctx.world.create_object(name, &parent);
  o.transform().set_local_position(pos);
  o.transform().set_local_scale(scale);
  engine::Material m;
  m.color = color;
  engine::add_primitive(o, type, m);
  return o;
}

engine::anim::ControllerRef monster_controller() {
  auto c = std::make_shared<engine::anim::AnimatorController>();
  c->name = "Monster";
  // The walk calls footstep(0) and footstep(1) by name, one per foot.
  c->states.push_back(engine::anim::make_clip(
      "Walk", 1.2f, true, {{0.3f, "footstep", {engine::CallValue(0)}}, {0.9f, "footstep", {engine::CallValue(1)}}}));
  c->states.push_back(engine::anim::make_clip("Dead", 1.5f, false));
  c->states.push_back(engine::anim::make_clip("Kill", 1.2f, false));  // played by its body at a kill
  c->transitions.push_back({"", "Dead", std::string(match_names::kDead), true});
  c->default_state = "Walk";
  return c;
}

monster& make_monster(SceneContext& ctx, const MatchMonster& m, GameObject* death_cam) {
  GameObject& o = placed(ctx, m, "Monster");
  auto& agent = o.add_component<engine::NavMeshAgent>();
  agent.stopping_distance = 0.5f;
  auto& steps = o.add_component<audio::AudioSource>();
  steps.play_on_awake = false;
  steps.spatial_blend = 1.0f;
  o.add_component<engine::anim::Animator>().controller = monster_controller();
  // The Weeper's generated body, posed by the animator (search, walk and chase by "velocity").
  add_weeper_body(ctx.world, o, o.layer());
  // The sight volume: a box ahead of the eyes standing for the field of view.
  GameObject& eyes = ctx.world.create_object(std::string(match_names::kEyes), &o);
  eyes.set_layer(engine::kIgnoreRaycastLayer);
  eyes.transform().set_local_position({0, 2.6f, 0});
  auto& view = trigger_box(eyes, {12, 5, 18});
  view.center = {0, 0, 9};
  GameObject& growl_obj = ctx.world.create_object("Growl", &o);
  growl_obj.transform().set_local_position({0, 2.6f, 0});
  auto& growl = growl_obj.add_component<audio::AudioSource>();
  growl.play_on_awake = false;
  growl.spatial_blend = 1.0f;
  growl.clip = audio::make_clip("growl", 1.6f);
  auto& mo = o.add_component<monster>();
  mo.footsounds = {audio::make_clip("monsterstep1", 0.3f), audio::make_clip("monsterstep2", 0.3f)};
  mo.eyes = engine::Ref<engine::Transform>(&eyes.transform(), eyes.ref().alive_token());
  mo.growl = growl.ref<audio::AudioSource>();
  mo.highAlert = m.high_alert;
  if (death_cam) mo.deathCam = death_cam->ref();
  return mo;
}

GameObject& make_lamp(SceneContext& ctx, GameObject& parent, const MatchPose& p, int n) {
  GameObject& post = ctx.world.create_object(p.name.empty() ? "Lamp (" + std::to_string(n) + ")" : p.name, &parent);
  post.transform().set_position({p.position.x, 0, p.position.z});
  GameObject& pole = shape(ctx, post, "Pole", engine::PrimitiveType::Cylinder, {0, p.position.y * 0.5f, 0},
                           {0.12f, p.position.y * 0.5f, 0.12f}, {0.1f, 0.1f, 0.1f, 1});
  pole.add_component<engine::CapsuleCollider>();
  GameObject& bulb = shape(ctx, post, "Bulb", engine::PrimitiveType::Sphere, {0, p.position.y, 0},
                           {0.35f, 0.35f, 0.35f}, {1.0f, 0.85f, 0.5f, 1});
  auto& light = bulb.add_component<engine::Light>();
  light.type = engine::LightType::Point;
  light.color = {1.0f, 0.78f, 0.45f};
  light.intensity = 2.2f;
  light.range = 14.0f;
  bulb.get_component<engine::MeshRenderer>()->material.emission_color = {1.0f, 0.8f, 0.45f, 1};
  bulb.add_component<LampFlicker>().seed = 1000u + static_cast<std::uint32_t>(n) * 7u;
  pole.get_component<engine::MeshRenderer>()->material.name = "rusted_metal";
  pole.get_component<engine::MeshRenderer>()->material.color = {0.6f, 0.6f, 0.6f, 1};
  return bulb;
}

ui::Text& value_row(GameObject& panel, const std::string& name, const Texts& caption, float y) {
  make_localised_label(panel, name + "Caption", caption, Place{{0.5f, 0.5f}, {300, 60}, {-160, y}});
  return make_label(panel, name, "", Place{{0.5f, 0.5f}, {300, 60}, {160, y}}, 40);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

void add_horror_match(SceneContext& ctx, engine::Component* leave_target) {
  engine::World& w = ctx.world;
  auto parsed = parse_match_level(read_file(ctx.content_path));
  if (!parsed) {
    w.log().error(logcat::scenes, "Match level " + ctx.content_path + ": " + parsed.error());
    return;
  }
  const MatchLevel& m = *parsed;
  // The creatures the level's spawners and zones bring in, on every client of the match.
  if (!w.templates().has(match_names::kWeeperTemplate)) register_match_templates(w);

  // A moonlit night (the moon casts shadows).
  add_night(w);

  GameObject* win_light = nullptr;
  if (m.win_light) {
    win_light = &placed(ctx, *m.win_light, "Dawn");
    auto& l = win_light->add_component<engine::Light>();
    l.type = engine::LightType::Directional;
    l.color = {1.0f, 0.9f, 0.75f};
    l.intensity = 1.3f;
    win_light->set_active(false);
  }

  if (m.sun_and_moon) {
    GameObject& pivot = placed(ctx, *m.sun_and_moon, "PivotSunAndLuna");
    shape(ctx, pivot, "Moon", engine::PrimitiveType::Sphere, {0, 140, 60}, {9, 9, 9}, {0.9f, 0.92f, 1.0f, 1});
    shape(ctx, pivot, "Sun", engine::PrimitiveType::Sphere, {0, -140, -60}, {14, 14, 14}, {1.0f, 0.85f, 0.5f, 1});
    auto& nd = w.create_object("NightDay").add_component<NightDay>();
    nd.Speed = m.sun_and_moon_speed;
    nd.PivotSunAndLuna = pivot.ref();
  }

  spotlightoff* lamps = nullptr;
  if (!m.lamps.empty()) {
    GameObject& group = w.create_object("Lamps");
    lamps = &group.add_component<spotlightoff>();
    engine::Ref<GameObject>* slots[8] = {&lamps->light1, &lamps->light2, &lamps->light3, &lamps->light4,
                                         &lamps->light5, &lamps->light6, &lamps->light7, &lamps->light8};
    for (std::size_t i = 0; i < m.lamps.size(); ++i) {
      GameObject& bulb = make_lamp(ctx, group, m.lamps[i], static_cast<int>(i));
      if (i < 8) *slots[i] = bulb.ref();
    }
  }

  // Pages: a sheet of paper inside a trigger the avatar touches.
  for (std::size_t i = 0; i < m.pages.size(); ++i) {
    GameObject& page = placed(ctx, m.pages[i], "Page (" + std::to_string(i) + ")");
    page.set_tag(std::string(match_names::kLostPageTag));
    trigger_box(page, {1.4f, 2.0f, 1.4f});
    shape(ctx, page, "Paper", engine::PrimitiveType::Cube, {0, 0, 0}, {0.3f, 0.42f, 0.02f}, {0.95f, 0.94f, 0.88f, 1});
  }

  GameObject* death_cam = nullptr;
  if (m.death_cam) {
    death_cam = &placed(ctx, *m.death_cam, "DeathCam");
    auto& cam = death_cam->add_component<engine::Camera>();
    cam.depth = 20;
    cam.culling_mask = layers::kMatchCameraMask;
    death_cam->set_active(false);
  }
  std::vector<engine::Ref<monster>> monsters;
  for (const MatchMonster& mm : m.monsters) monsters.push_back(make_monster(ctx, mm, death_cam).ref<monster>());
  w.create_object("ChaseDread").add_component<ChaseDread>().monsters = monsters;

  // The page counter, told of pages by the room.
  GameObject& counter = w.create_object("GameplayCanvas");
  ctx.add_scene_view(counter);
  auto& pages = counter.add_component<gameplayCanvas>();
  pages.pagesTotal = m.pages_total;
  pages.monsters = monsters;
  if (win_light) pages.directionalLight = win_light->ref();
  pages.txtPages = make_label(*ctx.canvas, "PagesText", "", Place{{0, 1}, {320, 60}, {180, -45}}, 34).ref<ui::Text>();

  for (const MatchZone& z : m.ambush) {
    GameObject& o = placed(ctx, z, z.kind);
    trigger_box(o, z.size);
    ctx.add_scene_view(o);
    if (z.kind == "aitrigger1") {
      auto& t = o.add_component<aitrigger1>();
      t.AllCharacters = z.templates;
      t.i = z.i;
    } else {
      auto& t = o.add_component<aitrigger2>();
      t.AllCharacters = z.templates;
      t.i = z.i;
    }
  }

  // Hiding spots share one pair of prompts.
  if (!m.hiding.empty()) {
    GameObject& hide_text = make_localised_label(*ctx.canvas, "HidePrompt",
                                                 Texts{"Нажмите, чтобы спрятаться", "Tap to hide",
                                                       "Toque para se esconder", "Натисніть, щоб сховатися"},
                                                 Place{{0.5f, 0.25f}, {700, 70}, {0, 0}})
                                .game_object();
    GameObject& leave_text = make_localised_label(*ctx.canvas, "LeavePrompt",
                                                  Texts{"Нажмите, чтобы выйти", "Tap to come out", "Toque para sair",
                                                        "Натисніть, щоб вийти"},
                                                  Place{{0.5f, 0.25f}, {700, 70}, {0, 0}})
                                 .game_object();
    audio::ClipRef rustle = audio::make_clip("hide", 0.8f);
    for (const MatchHiding& h : m.hiding) {
      GameObject& spot = placed(ctx, h, "Hiding Spot");
      trigger_box(spot, h.size);
      GameObject& view = placed(ctx, h.camera, spot.name() + " Camera");
      auto& cam = view.add_component<engine::Camera>();
      cam.depth = 10;
      cam.culling_mask = layers::kMatchCameraMask;
      auto& exit = view.add_component<Hiding_cam>();
      exit.HidingCamera = view.ref();
      exit.Sound = rustle;
      exit.text2 = leave_text.ref();
      auto& entry = spot.add_component<Hiding_System>();
      entry.HidingCamera = view.ref();
      entry.Sound = rustle;
      entry.text = hide_text.ref();
      entry.text2 = leave_text.ref();
      view.set_active(false);
    }
  }

  if (m.trap) {
    GameObject& trap = placed(ctx, *m.trap, "Trap Zone");
    trigger_box(trap, m.trap->size);
    trap.add_component<BoxColliderT>();
  }

  if (m.painting) {
    GameObject& painting = placed(ctx, *m.painting, "Painting");
    painting.set_tag(std::string(match_names::kPaintingTag));
    shape(ctx, painting, "Frame", engine::PrimitiveType::Cube, {0, 0, 0}, {1.3f, 1.0f, 0.06f}, {0.3f, 0.2f, 0.08f, 1});
    shape(ctx, painting, "Canvas", engine::PrimitiveType::Cube, {0, 0, -0.04f}, {1.1f, 0.8f, 0.02f},
          {0.35f, 0.3f, 0.45f, 1});
    auto c = std::make_shared<engine::anim::AnimatorController>();
    c->name = "Painting";
    c->states.push_back(engine::anim::make_clip("Still", 1.0f, true));
    c->states.push_back(engine::anim::make_clip("Fun", 2.0f, true));
    c->transitions.push_back({"Still", "Fun", std::string(match_names::kIsFun), true});
    c->default_state = "Still";
    painting.add_component<engine::anim::Animator>().controller = c;
  }
  if (m.easter_egg) {
    GameObject& egg = placed(ctx, *m.easter_egg, "Easter Egg");
    trigger_box(egg, m.easter_egg->size);
    ctx.add_scene_view(egg);
    egg.add_component<funpashalka>();
  }

  for (const MatchZone& t : m.sound_triggers) {
    GameObject& o = placed(ctx, t, t.kind);
    trigger_box(o, t.size);
    audio::ClipRef clip = t.clip.empty() ? nullptr : audio::make_clip(t.clip, t.clip_s);
    if (t.kind == "TriggerSound") {
      o.add_component<TriggerSound>().m_Sound = clip;
    } else {
      auto& a = o.add_component<engine::anim::Animation>();
      a.play_automatically = false;
      a.clip = engine::anim::make_clip("Swing", 1.0f, false);
      a.clips = {a.clip};
      o.add_component<TriggerAnimSound>().m_Sound = clip;
    }
  }

  w.create_object("MatchAvatarKit").add_component<MatchAvatarKit>();
  add_death_and_revival(ctx, m);

  // The end screens.
  GameObject& end = w.create_object("MatchEnd");
  auto& ender = end.add_component<MatchEnd>();
  ender.loss_delay_s = m.loss_delay_s;
  // Over every other screen of the match (the avatar's controls included).
  GameObject& end_canvas = make_canvas(w, "MatchEndCanvas", 50);
  GameObject& win = make_panel(end_canvas, "WinPanel", engine::Color(0.02f, 0.03f, 0.05f, 0.9f));
  make_localised_label(win, "WinTitle", Texts{"Вы спаслись", "You escaped", "Você escapou", "Ви врятувалися"},
                       Place{{0.5f, 0.5f}, {900, 110}, {0, 200}});
  ender.pagesText = value_row(win, "WinPages", Texts{"Страницы", "Pages", "Páginas", "Сторінки"}, 70).ref<ui::Text>();
  ender.timeText = value_row(win, "WinTime", Texts{"Время", "Time", "Tempo", "Час"}, 0).ref<ui::Text>();
  ender.coinsText = value_row(win, "WinCoins", Texts{"Монеты", "Coins", "Moedas", "Монети"}, -70).ref<ui::Text>();
  GameObject& lose = make_panel(end_canvas, "LosePanel", engine::Color(0.08f, 0.01f, 0.01f, 0.9f));
  make_localised_label(lose, "LoseTitle", Texts{"Все погибли", "Everyone is dead", "Todos morreram", "Усі загинули"},
                       Place{{0.5f, 0.5f}, {900, 110}, {0, 120}});
  if (leave_target) {
    bind_click(make_button(win, "WinMenuButton", Texts{"В меню", "Menu", "Menu", "До меню"},
                           Place{{0.5f, 0.5f}, {320, 80}, {0, -190}}),
               *leave_target, "DisconnectPlayer");
    bind_click(make_button(lose, "LoseMenuButton", Texts{"В меню", "Menu", "Menu", "До меню"},
                           Place{{0.5f, 0.5f}, {320, 80}, {0, -60}}),
               *leave_target, "DisconnectPlayer");
  }
  ender.winPanel = win.ref();
  ender.losePanel = lose.ref();
  win.set_active(false);
  lose.set_active(false);
  if (lamps) ender.on_win.push_back({lamps->ref<engine::Component>(), "DayOff"});

  // The surface the monsters walk, from the finished level (see docs for the measured time).
  auto t0 = std::chrono::steady_clock::now();
  auto baked = engine::NavSurface::of(w).bake();
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (baked)
    w.log().info(logcat::scenes, "Match navigation surface: " + std::to_string(baked->polygons) + " polygons from " +
                                     std::to_string(baked->input_triangles) + " triangles in " +
                                     std::to_string(static_cast<int>(ms)) + " ms");
  else w.log().error(logcat::scenes, "Match navigation surface: " + baked.error());

  // The carried items, after the bake: they move, so the surface must not hold them.
  add_match_equipment(ctx);
}

}  // namespace hw::game::scenes
