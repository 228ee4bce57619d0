#include "game/equipment/equipment_items.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/tags.hpp"
#include "game/equipment/drop.hpp"
#include "game/equipment/equipment_names.hpp"
#include "game/equipment/gun_manager.hpp"
#include "game/equipment/light_follow.hpp"

namespace hw::game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
namespace names = equipment_names;
namespace ui = engine::ui;

namespace {

// Offsets from the eye, in the view's axes: low and to the right, as a right hand holds,
// and inside the view (its half-height is 30 degrees), or the owner could neither see
// nor tap the item in hand. Both stay clear of the touch controls at 1280x720 and 800x600:
// the camera device keeps near the middle (further right its screen went under the turn
// buttons), the flashlight sits higher on the right, above them.
constexpr Vec3 kHoldOffset{0.01f, -0.2f, 0.55f};
constexpr Vec3 kHoldLightOffset{0.26f, -0.08f, 0.5f};
constexpr Vec3 kDeviceSize{0.22f, 0.14f, 0.12f};
constexpr Vec3 kFlashlightSize{0.07f, 0.07f, 0.26f};

GameObject& model(engine::World& w, GameObject& parent, const char* name, engine::PrimitiveType type, Vec3 scale,
                  Vec3 pos, Vec3 euler, Vec4 color, Vec3 emission = Vec3(0)) {
  GameObject& o = w.create_object(name, &parent);
  o.transform().set_local_position(pos);
  o.transform().set_local_euler_angles(euler);
  o.transform().set_local_scale(scale);
  engine::Material m;
  m.color = color;
  m.emission_color = Vec4(emission, 1.0f);
  auto& r = engine::add_primitive(o, type, m);
  // A light sits in the flashlight's head: its own casing must not shadow the beam.
  r.shadow_casting = engine::ShadowCasting::Off;
  return o;
}

// The camera device's look: a dark body, a lens on its local back and a lit screen on its
// front; held, it is turned half round (local angles 0, 180, 0), so the lens points where
// the holder looks and the screen faces the holder.
//
// The screen shows a night-vision picture: a dim green sky, brighter ground, two dark
// trunks and the red recording dot in its top left as the holder sees it (local +x: the
// device is held turned round). Its glow is kept low: the view's exposure lifts a dark
// room up to four times, and night vision six times more on one green channel, and a
// brighter screen clipped to a flat near-white slab there. Emission values are encoded
// like colours (the renderer takes them to linear light).
void device_look(engine::World& w, GameObject& item) {
  model(w, item, "Body", engine::PrimitiveType::Cube, kDeviceSize, Vec3(0), Vec3(0), {0.12f, 0.12f, 0.13f, 1});
  model(w, item, "Lens", engine::PrimitiveType::Cylinder, {0.07f, 0.03f, 0.07f}, {-0.05f, 0.0f, -0.08f}, {90, 0, 0},
        {0.05f, 0.05f, 0.08f, 1});
  constexpr float kFace = 0.0645f;  // the screen's front face, local z
  constexpr Vec4 kGlass{0.03f, 0.06f, 0.035f, 1};
  model(w, item, "Screen", engine::PrimitiveType::Cube, {0.12f, 0.08f, 0.005f}, {0, 0.01f, 0.062f}, Vec3(0), kGlass,
        {0.12f, 0.39f, 0.16f});
  // The picture's parts lie a hair in front of the glass, thinner than any gap the depth
  // buffer could lose at arm's length.
  auto part = [&](const char* name, Vec2 size, Vec2 centre, float lift, Vec3 emission) {
    model(w, item, name, engine::PrimitiveType::Cube, {size.x, size.y, 0.0005f}, {centre.x, centre.y, kFace + lift},
          Vec3(0), kGlass, emission);
  };
  part("ScreenGround", {0.112f, 0.03f}, {0, -0.011f}, 0.0006f, {0.16f, 0.53f, 0.22f});
  part("ScreenTrunkLeft", {0.008f, 0.058f}, {-0.03f, 0.008f}, 0.0012f, Vec3(0));
  part("ScreenTrunkRight", {0.012f, 0.062f}, {0.022f, 0.006f}, 0.0012f, Vec3(0));
  part("ScreenRecDot", {0.008f, 0.008f}, {0.048f, 0.04f}, 0.0012f, {0.55f, 0.1f, 0.1f});
}

// The flashlight's look and its beam, which shines along the item's local back: a held
// item is turned half round in the hand (local angles 0, 180, 0), so it shines forward there.
engine::Light& flashlight_look(engine::World& w, GameObject& item, Vec3 beam_dir_euler) {
  model(w, item, "Casing", engine::PrimitiveType::Cylinder, {0.06f, 0.12f, 0.06f}, Vec3(0), {90, 0, 0},
        {0.15f, 0.15f, 0.17f, 1});
  model(w, item, "Lamp", engine::PrimitiveType::Cylinder, {0.075f, 0.01f, 0.075f}, {0, 0, -0.125f}, {90, 0, 0},
        {1.0f, 0.95f, 0.8f, 1}, Vec3(1.5f, 1.425f, 1.2f));
  GameObject& beam = w.create_object(std::string(names::kBeam), &item);
  beam.transform().set_local_position({0, 0, -0.14f});
  beam.transform().set_local_euler_angles(beam_dir_euler);
  auto& l = beam.add_component<engine::Light>();
  l.type = engine::LightType::Spot;
  l.color = {1.0f, 0.95f, 0.82f};
  l.intensity = 3.0f;
  l.range = 28.0f;
  l.spot_angle = 48.0f;
  l.shadows = engine::LightShadows::Hard;
  return l;
}

void physical(GameObject& item, Vec3 size, bool kinematic) {
  auto& body = item.add_component<engine::Rigidbody>();
  body.set_mass(0.5f);
  body.set_kinematic(kinematic);
  auto& box = item.add_component<engine::BoxCollider>();
  box.size = size;
  box.set_trigger(kinematic);
}

}  // namespace

GameObject& make_camera_device(engine::World& w, const Vec3& position) {
  GameObject& item = w.create_object(std::string(names::kCameraDevice));
  item.set_tag(std::string(tags::kCanGrab));
  item.transform().set_position(position);
  item.add_component<engine::NetworkView>();
  physical(item, kDeviceSize, false);
  device_look(w, item);
  // The held-item behaviour of the camera device (its hooks are empty).
  item.add_component<Weaponcamera1>();
  return item;
}

GameObject& make_flashlight(engine::World& w, const Vec3& position) {
  GameObject& item = w.create_object(std::string(names::kFlashlight));
  item.set_tag(std::string(tags::kCanLight));
  item.transform().set_position(position);
  item.add_component<engine::NetworkView>();
  physical(item, kFlashlightSize, false);
  flashlight_look(w, item, {0, 180, 0});
  return item;
}

HandPoints add_avatar_hand_points(engine::World& w, GameObject& root, GameObject& head) {
  HandPoints h;
  GameObject& hold = w.create_object(std::string(names::kHoldPosition), &head);
  hold.transform().set_local_position(kHoldOffset);
  GameObject& rig = w.create_object(std::string(names::kFlashlightRig), &root);
  rig.transform().set_local_position(head.transform().local_position());
  GameObject& hold_light = w.create_object(std::string(names::kHoldPositionLight), &rig);
  hold_light.transform().set_local_position(kHoldLightOffset);
  h.hold = &hold;
  h.hold_light = &hold_light;
  return h;
}

void add_avatar_equipment(engine::World& w, GameObject& root, const AvatarEquipmentParts& parts,
                          const HandPoints& hands, HolderKind kind) {
  GameObject& head = *parts.head;
  GameObject& rig_obj = hands.hold_light->transform().parent()->game_object();

  // The owner's in-hand camera device, shown in place of the world one while held.
  GameObject& cam_pos = w.create_object(std::string(names::kCameraPos), &head);
  cam_pos.transform().set_local_position(kHoldOffset);
  GameObject& device = w.create_object(std::string(names::kCameraDeviceHand), &cam_pos);
  physical(device, kDeviceSize, true);
  device_look(w, device);
  cam_pos.set_active(false);

  // The owner's in-hand flashlight with its beam, on the eased rig.
  GameObject& light_pos = w.create_object(std::string(names::kCameraPosLight), &rig_obj);
  light_pos.transform().set_local_position(kHoldLightOffset);
  GameObject& flashlight = w.create_object(std::string(names::kFlashlightHand), &light_pos);
  physical(flashlight, kFlashlightSize, true);
  engine::Light& beam = flashlight_look(w, flashlight, {0, 180, 0});
  light_pos.set_active(false);

  auto& follow = root.add_component<lighttransform1>();
  follow.lightT = engine::Ref<engine::Transform>(&rig_obj.transform(), rig_obj.ref().alive_token());
  // head, not the camera: copies have no camera, and on the owner head takes the
  // camera's rotation (HeadFollowsLook) at the camera's eye point.
  follow.camT = engine::Ref<engine::Transform>(&head.transform(), head.ref().alive_token());
  follow.t = 0.35f;
  follow.lightC = beam.ref<engine::Light>();
  follow.flashlight = beam.game_object().ref();

  EquipmentHolder* holder = nullptr;
  DropHandler* dropper = nullptr;
  switch (kind) {
    case HolderKind::GunManager: {
      auto& g = root.add_component<GunManager>();
      auto& d = root.add_component<drop>();
      d.gunManager = g.ref<GunManager>();
      holder = &g;
      dropper = &d;
      break;
    }
    case HolderKind::gunmanager1: {
      auto& g = root.add_component<gunmanager1>();
      auto& d = root.add_component<drop1>();
      d.gunmanager = g.ref<gunmanager1>();
      holder = &g;
      dropper = &d;
      break;
    }
    case HolderKind::gunmanager2: {
      auto& g = root.add_component<gunmanager2>();
      auto& d = root.add_component<drop2>();
      d.gunManager = g.ref<gunmanager2>();
      holder = &g;
      dropper = &d;
      break;
    }
  }
  if (parts.rig) holder->rig = parts.rig->ref<engine::Rig>();
  if (parts.rigLight) holder->rigLight = parts.rigLight->ref<engine::Rig>();
  holder->HoldPosition = hands.hold->ref();
  holder->currentWeapon = device.ref();
  holder->CameraPos = cam_pos.ref();
  holder->HoldPositionLight = hands.hold_light->ref();
  holder->currentWeaponLight = flashlight.ref();
  holder->CameraPosLight = light_pos.ref();
  dropper->rig = holder->rig;
  dropper->rigLight = holder->rigLight;
  dropper->CameraPos = cam_pos.ref();
  dropper->CameraPosLight = light_pos.ref();

  if (parts.camera) {
    auto& look = root.add_component<HeadFollowsLook>();
    look.head = head.ref();
    look.camera = parts.camera->ref();
    auto& nv = root.add_component<NightVision>();
    nv.CameraPos = cam_pos.ref();
    nv.camera = parts.camera->ref();
  }
}

// ---- head follows the look -----------------------------------------------------------

void HeadFollowsLook::late_update() {
  auto* v = game_object().get_component<engine::NetworkView>();
  if (v && !v->is_mine()) return;
  GameObject* h = head.get();
  GameObject* c = camera.get();
  if (h && c) h->transform().set_rotation(c->transform().rotation());
}

// ---- night vision --------------------------------------------------------------------

void NightVision::declare_methods(engine::MethodTable& t) { t.add("Toggle", &NightVision::Toggle); }

void NightVision::on_created() {
  auto* v = game_object().get_component<engine::NetworkView>();
  if (v && !v->is_mine()) return;
  engine::World& w = world();
  w.build([&] {
    // Above the touch controls (10), below the match's end screens.
    GameObject& canvas = ui::make_canvas(w, "EquipmentHUD", 12);
    GameObject& button = ui::make_button(w, canvas, std::string(names::kNightVisionButton),
                                         {engine::Vec2(1, 0.5f), engine::Vec2(290, 74), engine::Vec2(-160, -150)});
    button.get_component<ui::Image>()->color = engine::Color(0.1f, 0.25f, 0.12f, 0.85f);
    GameObject& caption = button.transform().child(0)->game_object();
    caption.get_component<ui::Text>()->font_size = 26;
    localise<TextLanguage>(caption, {"Ночное видение", "Night vision", "Visão noturna", "Нічне бачення"});
    button.get_component<ui::Button>()->on_click.add_call(*this, "Toggle");
    GameObject& rec = ui::make_rect(w, canvas, std::string(names::kRecordMark),
                                    {engine::Vec2(0, 1), engine::Vec2(150, 50), engine::Vec2(110, -110)});
    GameObject& dot =
        ui::make_image(w, rec, "RecordDot", {engine::Vec2(0, 0.5f), engine::Vec2(26, 26), engine::Vec2(18, 0)});
    dot.get_component<ui::Image>()->color = engine::Color(0.95f, 0.1f, 0.08f, 1);
    dot.get_component<ui::Image>()->raycast_target = false;
    GameObject& label =
        ui::make_text(w, rec, "RecordText", {engine::Vec2(0, 0.5f), engine::Vec2(100, 50), engine::Vec2(90, 0)}, "REC");
    auto* text = label.get_component<ui::Text>();
    text->font_size = 32;
    text->color = engine::Color(0.95f, 0.15f, 0.1f, 1);
    text->alignment = ui::TextAlign::MiddleLeft;
    hud = canvas.ref();
    toggle = button.ref();
    mark = rec.ref();
    button.set_active(false);
    rec.set_active(false);
  });
}

void NightVision::Toggle() {
  GameObject* held = CameraPos.get();
  if (!held || !held->active_self()) return;
  on = !on;
}

void NightVision::late_update() {
  GameObject* held = CameraPos.get();
  bool holding = held && held->active_self();
  if (!holding) on = false;
  apply(holding);
}

void NightVision::apply(bool holding) {
  // Shown as the device comes into the hand and hidden whenever it is not held; in between
  // the match's menus may hide it while they are open, and they bring it back themselves.
  if (GameObject* b = toggle.get()) {
    if (!holding && b->active_self()) b->set_active(false);
    if (holding && !was_holding_) b->set_active(true);
  }
  was_holding_ = holding;
  if (GameObject* m = mark.get(); m && m->active_self() != on) m->set_active(on);
  GameObject* cam = camera.get();
  if (!cam) return;
  auto* own = cam->get_component<engine::PostProcessOverride>();
  if (!own && on) {
    own = &cam->add_component<engine::PostProcessOverride>();
    engine::PostEffectSettings& s = own->settings;
    // A camcorder's infrared mode: one green channel, grain, a much lifted exposure. The
    // contrast stays 1: it works on linear values and would crush the dark to black.
    s.saturation = 0.0f;
    s.color_filter = {0.3f, 1.0f, 0.35f};
    s.exposure = 6.0f;
    s.contrast = 1.0f;
    s.grain = 0.07f;
    s.vignette = 0.5f;
  }
  if (own && own->enabled() != on) own->set_enabled(on);
}

void NightVision::on_destroyed() {
  if (GameObject* h = hud.get()) world().destroy(*h);
}

}  // namespace hw::game
