#pragma once
// Helpers for avatar tests: a phone with the avatar template registered and one avatar of
// its own (outside a room every view is the local player's), and lookups of its parts.
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/rig/virtual_camera.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/avatar/custom_character_controller.hpp"
#include "support/phone.hpp"

namespace hw::test {

inline engine::GameObject* part(engine::GameObject& avatar, const std::string& path) {
  engine::Transform* t = avatar.transform().find(path);
  return t ? &t->game_object() : nullptr;
}

struct AvatarView {
  engine::GameObject* root = nullptr;
  game::CustomCharacterController* ctl = nullptr;
  engine::anim::Animator* anim = nullptr;
  engine::VirtualCamera* vcam = nullptr;
  explicit AvatarView(engine::GameObject* o) : root(o) {
    if (!o) return;
    ctl = o->get_component<game::CustomCharacterController>();
    anim = o->get_component<engine::anim::Animator>();
    if (auto* c = part(*o, game::avatar_parts::kCamera)) vcam = c->get_component<engine::VirtualCamera>();
  }
  float param(std::string_view name) const { return anim->get_float(name); }
};

// A phone holding one avatar it owns, at the origin, in the air (no ground: nothing
// rubs on the body, so velocities read back as set).
struct SoloAvatar {
  Phone phone;
  AvatarView avatar{nullptr};
  explicit SoloAvatar(float frame_time_s = 1.0f / 60.0f) : phone(PhoneOptions{"solo", frame_time_s}) {
    game::register_avatar_templates(phone.world());
    avatar = AvatarView(
        engine::NetworkSystem::of(phone.world())
            .instantiate(std::string(game::avatar_names::kAvatarTemplate), engine::Vec3(0), engine::quat_identity()));
  }
  game::CustomCharacterController& ctl() { return *avatar.ctl; }
  engine::Vec3 planar_velocity() {
    engine::Vec3 v = avatar.root->get_component<engine::Rigidbody>()->velocity();
    return engine::Vec3(v.x, 0, v.z);
  }
};

}  // namespace hw::test
