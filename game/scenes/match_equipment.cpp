#include "game/scenes/match_equipment.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/light.hpp"
#include "engine/rig/target_group.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/equipment/equipment_items.hpp"
#include "game/equipment/equipment_names.hpp"
#include "game/equipment/weapon_pick.hpp"
#include "game/scenes/ui_builders.hpp"

namespace hw::game::scenes {

namespace names = equipment_names;

void add_match_equipment(SceneContext& ctx) {
  // The level marks where each item lies ("<item> Place"); the item itself is built here,
  // so its parts and network view come from one place.
  auto place = [&](std::string_view item) -> engine::GameObject* {
    return ctx.level_object(std::string(item) + " Place");
  };
  if (engine::GameObject* p = place(names::kCameraDevice)) {
    engine::GameObject& device = make_camera_device(ctx.world, p->transform().position());
    device.get_component<engine::NetworkView>()->view_id = ctx.next_view_id();
  }
  if (engine::GameObject* p = place(names::kFlashlight)) {
    engine::GameObject& light = make_flashlight(ctx.world, p->transform().position());
    light.get_component<engine::NetworkView>()->view_id = ctx.next_view_id();
  }

  // The local player's fill light: a soft, unshadowed spot that the look camera's
  // lighttransform eases after the view, so what the player turns to comes out of the
  // dark a moment later. Every client has its own (no network view).
  engine::World& w = ctx.world;
  engine::GameObject& fill = w.create_object(std::string(names::kSpotPlayer2));
  if (engine::GameObject* at = ctx.level_object("CameraPoint")) {
    fill.transform().set_position(at->transform().position());
    fill.transform().set_rotation(at->transform().rotation());
  }
  auto& spot = fill.add_component<engine::Light>();
  spot.type = engine::LightType::Spot;
  spot.color = {0.62f, 0.7f, 0.95f};
  spot.intensity = 0.9f;
  spot.range = 11.0f;
  spot.spot_angle = 80.0f;
  spot.shadows = engine::LightShadows::None;
  // The group the local avatar's camera adds its follow point to (FindTargetCamera): it
  // stands where the local player's eye is.
  engine::GameObject& group = w.create_object("CameraTargetGroup");
  group.set_tag(std::string(avatar_names::kGroupCameraTargetTag));
  group.add_component<engine::CameraTargetGroup>();

  // The desk's key-driven pick-up: a marker object of its own on every client, with no
  // network view (nothing of it is anybody else's business), whose E / G or prompts take
  // the camera device in view through the local player's holder (weapon_pick.hpp).
  engine::GameObject& marker = w.create_object("WeaponPick");
  auto& body = marker.add_component<engine::Rigidbody>();
  body.set_kinematic(true);
  body.set_use_gravity(false);
  engine::GameObject& destination = w.create_object(std::string(names::kDestination), &marker);
  destination.transform().set_local_position({0, 0, 0});
  auto& pick = marker.add_component<WeaponPick>();
  pick.camera = marker.ref();
  // Above the touch controls and the night-vision button, low in the middle of the screen.
  engine::GameObject& canvas = make_canvas(w, "WeaponPickCanvas", 12);
  engine::ui::Button& take = make_button(
      canvas, "PickUpPrompt", Texts{"E: взять камеру", "E: take the camera", "E: pegar a câmera", "E: взяти камеру"},
      Place{{0.5f, 0}, {470, 64}, {0, 250}});
  bind_click(take, pick, "PickUp");
  engine::ui::Button& put =
      make_button(canvas, "DropPrompt", Texts{"G: положить", "G: put it down", "G: largar", "G: покласти"},
                  Place{{0.5f, 0}, {470, 64}, {0, 250}});
  bind_click(put, pick, "Drop");
  pick.button = take.game_object().ref();
  pick.buttonoff = put.game_object().ref();
}

}  // namespace hw::game::scenes
