#include "game/scenes/match_death.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/scene/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/interface_clips.hpp"
#include "game/core/tags.hpp"
#include "game/death/canvasdie.hpp"
#include "game/death/chance_zones.hpp"
#include "game/death/dead_body.hpp"
#include "game/death/dead_watch.hpp"
#include "game/death/death_names.hpp"
#include "game/scenes/ui_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
using engine::Vec3;
namespace ui = engine::ui;
namespace names = death_names;

namespace {

ui::Button& hud_button(GameObject& parent, std::string_view name, const Texts& caption, const Place& place,
                       engine::Component& target, const char* method) {
  ui::Button& b = make_button(parent, std::string(name), caption, place);
  bind_click(b, target, method);
  return b;
}

// A stone slab where a chance zone lies, so players can find it.
void zone_marker(SceneContext& ctx, GameObject& zone, engine::Vec4 color) {
  GameObject& slab = ctx.world.create_object("Marker", &zone);
  slab.transform().set_local_position({0, -zone.transform().position().y + 0.05f, 0});
  slab.transform().set_local_scale({1.6f, 0.05f, 1.6f});
  engine::Material m;
  m.color = color;
  engine::add_primitive(slab, engine::PrimitiveType::Cylinder, m);
}

}  // namespace

void add_death_and_revival(SceneContext& ctx, const MatchLevel& level) {
  engine::World& w = ctx.world;
  if (!w.templates().has(names::kBodyTemplate)) register_death_templates(w);

  // The look of death: darker, redder, closing in at the edges. On while dead; each
  // avatar's diepanel switches it off once it starts.
  GameObject& fx = w.create_object("DeathEffects");
  fx.set_tag(std::string(names::kPostFxTag));
  auto& look = fx.add_component<engine::PostProcessVolume>().settings;
  look.vignette = 0.75f;
  look.grain = 0.2f;
  look.saturation = 0.25f;
  look.contrast = 1.25f;
  look.color_filter = {1.15f, 0.72f, 0.7f};
  look.exposure = 0.8f;

  // The dead player's HUD, under the death panel: the revival button that stays after
  // the panel closes, and watching the others.
  GameObject& hud = make_canvas(w, "DeadHud", 44);
  GameObject& spectator_cam = w.create_object(std::string(names::kSpectatorCamera));
  auto& cam = spectator_cam.add_component<engine::Camera>();
  cam.depth = 15;  // over the avatar's own camera, under the monster's kill camera
  cam.culling_mask = layers::kPlayerEyesMask;
  cam.near_clip_plane = 0.05f;
  auto& watch = hud.add_component<DeadSpectator>();
  watch.camera = spectator_cam.ref();
  watch.spectateButton =
      hud_button(hud, names::kSpectateButton, Texts{"Наблюдать", "Spectate", "Assistir", "Спостерігати"},
                 Place{{0.5f, 1.0f}, {260, 76}, {0, -140}}, watch, "Spectate")
          .game_object()
          .ref();
  watch.previousButton = hud_button(hud, names::kPreviousButton, Texts{"Назад", "Previous", "Anterior", "Назад"},
                                    Place{{0.5f, 1.0f}, {220, 76}, {-260, -140}}, watch, "Previous")
                             .game_object()
                             .ref();
  // Whose eyes: under the death panel, clear of the buttons along the top.
  watch.watching = make_label(hud, "WatchingName", "", Place{{0.5f, 0.0f}, {300, 36}, {0, 180}}, 26).ref<ui::Text>();
  watch.watching->alignment = ui::TextAlign::MiddleCenter;
  watch.nextButton = hud_button(hud, names::kNextButton, Texts{"Далее", "Next", "Próximo", "Далі"},
                                Place{{0.5f, 1.0f}, {220, 76}, {260, -140}}, watch, "Next")
                         .game_object()
                         .ref();

  // The death panel: a box in the middle that fades in ("isDie"), leaving the HUD's
  // buttons above and below it free (its bottom edge stays above the watched name).
  GameObject& die = make_canvas(w, std::string(names::kCanvasDie), 45);
  auto& panel = die.add_component<canvasdie>();
  panel.canvas = die.get_component<ui::Canvas>()->ref<ui::Canvas>();
  clips::add_fade_group(die);
  die.add_component<engine::anim::Animator>().controller = clips::death_panel();
  GameObject& box = make_rect(die, "DieBox", Place{{0.5f, 0.5f}, {640, 390}, {0, 40}});
  box.add_component<ui::Image>().color = engine::Color(0.12f, 0.02f, 0.03f, 0.9f);
  make_localised_label(box, "DieTitle", Texts{"Вы погибли", "You died", "Você morreu", "Ви загинули"},
                       Place{{0.5f, 0.0f}, {600, 60}, {0, 345}})
      .text.get()
      ->font_size = 48;
  // Its labels are drawn at 40: room for three lines between the title and the button (in
  // a one-line box the longer languages shrank to a size hard to read on a small screen).
  make_localised_label(
      box, "DieHint",
      Texts{"Посмотрите видео, чтобы вернуться туда, где упали", "Watch a video to come back where you fell",
            "Assista a um vídeo para voltar onde caiu", "Перегляньте відео, щоб повернутися туди, де впали"},
      Place{{0.5f, 0.0f}, {620, 120}, {0, 250}})
      .text.get()
      ->font_size = 26;
  ui::Button& reward =
      hud_button(box, names::kButtonReward,
                 Texts{"Ожить за видео", "Revive: watch a video", "Reviver: ver um vídeo", "Ожити за відео"},
                 Place{{0.5f, 0.0f}, {460, 86}, {0, 140}}, panel, "vozrojdenie");
  reward.game_object().get_component<ui::Image>()->color = engine::Color(0.55f, 0.12f, 0.1f, 1);
  hud_button(box, names::kClosePanelButton, Texts{"Закрыть", "Close", "Fechar", "Закрити"},
             Place{{0.5f, 0.0f}, {240, 66}, {0, 50}}, panel, "ClosePanel");
  panel.buttonReward = reward.game_object().ref();
  ui::Button& reward2 =
      hud_button(hud, names::kButtonReward2,
                 Texts{"Ожить за видео", "Revive: watch a video", "Reviver: ver um vídeo", "Ожити за відео"},
                 Place{{0.5f, 0.0f}, {420, 80}, {0, 260}}, panel, "vozrojdenie");
  reward2.game_object().get_component<ui::Image>()->color = engine::Color(0.55f, 0.12f, 0.1f, 1);
  panel.buttonReward2 = reward2.game_object().ref();
  reward2.game_object().set_active(false);
  die.get_component<ui::Canvas>()->set_enabled(false);
  watch.deathPanel = die.get_component<ui::Canvas>()->ref<ui::Canvas>();

  // Chance zones: a pale slab for the one that counts any contact, a dark one for the
  // one that counts players.
  for (const MatchZone& z : level.chance_zones) {
    GameObject& o = w.create_object(z.name.empty() ? z.kind : z.name);
    o.transform().set_position(z.position);
    o.transform().set_euler_angles(z.euler);
    auto& box_c = o.add_component<engine::BoxCollider>();
    box_c.size = z.size;
    box_c.set_trigger(true);
    if (z.kind == "TRIGGERDIE1") {
      o.add_component<TRIGGERDIE1>();
      zone_marker(ctx, o, {0.55f, 0.55f, 0.6f, 1});
    } else {
      o.add_component<triggerr1>();
      zone_marker(ctx, o, {0.25f, 0.12f, 0.12f, 1});
    }
  }
}

}  // namespace hw::game::scenes
