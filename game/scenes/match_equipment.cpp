#include "game/scenes/match_equipment.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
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

  // The desk's key-driven pick-up: a marker object of its own on every client, with no
  // network view (nothing of it is anybody else's business), whose E / G or prompts take
  // the camera device in view through the local player's holder (weapon_pick.hpp).
  engine::World& w = ctx.world;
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
