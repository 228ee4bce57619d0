#pragma once
// A phone with one avatar of a chosen holder variant standing still at the origin,
// looking along +z, and the level's two items placed where a test wants them. Outside a
// room every view is the local player's, so the avatar is the owner's copy.
#include <string>

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/scene/camera.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/equipment/drop.hpp"
#include "game/equipment/equipment_items.hpp"
#include "game/equipment/equipment_names.hpp"
#include "game/equipment/gun_manager.hpp"
#include "support/phone.hpp"

namespace hw::test {

inline engine::GameObject* child(engine::GameObject& o, const std::string& path) {
  engine::Transform* t = o.transform().find(path);
  return t ? &t->game_object() : nullptr;
}

inline std::string template_of(game::HolderKind kind) {
  switch (kind) {
    case game::HolderKind::gunmanager1: return std::string(game::avatar_names::kAvatarTemplate1);
    case game::HolderKind::gunmanager2: return std::string(game::avatar_names::kAvatarTemplate2);
    default: return std::string(game::avatar_names::kAvatarTemplate);
  }
}

// Builds the two items, each with a scene view id (1: the device, 2: the flashlight).
inline void add_items(engine::World& w, engine::Vec3 device_at, engine::Vec3 light_at) {
  w.build([&] {
    game::make_camera_device(w, device_at).get_component<engine::NetworkView>()->view_id = 1;
    game::make_flashlight(w, light_at).get_component<engine::NetworkView>()->view_id = 2;
  });
}

// Holds items still where they were put (no ground in these tests).
inline void pin(engine::GameObject* o) {
  if (auto* b = o ? o->get_component<engine::Rigidbody>() : nullptr) b->set_kinematic(true);
}

struct EquipmentPhone {
  Phone phone;
  engine::GameObject* avatar = nullptr;
  engine::GameObject* device = nullptr;
  engine::GameObject* light = nullptr;

  explicit EquipmentPhone(game::HolderKind kind = game::HolderKind::GunManager,
                          engine::Vec3 device_at = engine::Vec3(0, 1.6f, 2.0f),
                          engine::Vec3 light_at = engine::Vec3(1.5f, 1.6f, 2.0f), bool with_items = true)
      : phone(PhoneOptions{"equip"}) {
    game::register_avatar_templates(phone.world());
    if (with_items) {
      add_items(phone.world(), device_at, light_at);
      device = phone->find(game::equipment_names::kCameraDevice);
      light = phone->find(game::equipment_names::kFlashlight);
      pin(device);
      pin(light);
    }
    avatar = engine::NetworkSystem::of(phone.world())
                 .instantiate(template_of(kind), engine::Vec3(0), engine::quat_identity());
    pin(avatar);
    phone.frames(2);
  }

  engine::World& world() { return phone.world(); }
  game::EquipmentHolder& holder() { return *avatar->get_component<game::EquipmentHolder>(); }
  game::DropHandler& dropper() { return *avatar->get_component<game::DropHandler>(); }
  engine::Rig& rig(const char* name) { return *child(*avatar, name)->get_component<engine::Rig>(); }
  engine::GameObject& part(std::string_view name) {
    for (const char* path :
         {"head/", "FlashlightRig/", "head/CameraPos/", "FlashlightRig/CameraPosLight/", "FlashlightRig/"})
      if (auto* o = child(*avatar, std::string(path) + std::string(name))) return *o;
    return *child(*avatar, std::string(name));
  }
  // The screen point where a world point shows through the main camera.
  engine::Vec2 screen_of(engine::Vec3 p) {
    engine::Vec3 s = engine::Camera::main(world())->world_to_screen_point(p);
    return {s.x, s.y};
  }
  void tap_at(engine::Vec3 p) { phone.tap(screen_of(p)); }
  void tap_object(engine::GameObject& o) { tap_at(o.transform().position()); }
};

}  // namespace hw::test
