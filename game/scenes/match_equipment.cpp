#include "game/scenes/match_equipment.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "game/equipment/equipment_items.hpp"
#include "game/equipment/equipment_names.hpp"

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
}

}  // namespace hw::game::scenes
