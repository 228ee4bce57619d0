#pragma once
// Small match worlds: a floor with its navigation surface, a local avatar as the match
// sees it (tagged "Player", the sight shape "player1", its own camera), and the level's
// monster with its eyes, growl and death camera.
#include <functional>
#include <string>

#include "../../engine/physics/physics_fixture.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/tags.hpp"
#include "game/match/match_names.hpp"
#include "game/match/monster.hpp"
#include "support/phone.hpp"

namespace hw::game::testing {

inline engine::GameObject& make_match_avatar(engine::World& w, engine::Vec3 at, const std::string& name = "Avatar") {
  engine::GameObject* root = nullptr;
  w.build([&] {
    root = &w.create_object(name);
    root->set_tag(std::string(tags::kPlayer));
    root->transform().set_position(at);
    auto& capsule = root->add_component<engine::CapsuleCollider>();
    capsule.center = {0, 0.9f, 0};
    capsule.height = 1.8f;
    capsule.radius = 0.3f;
    capsule.set_trigger(true);  // no body here: a trigger, so the floor does not hold it
    engine::GameObject& chest = w.create_object(std::string(match_names::kPlayer1), root);
    chest.set_layer(engine::kIgnoreRaycastLayer);
    chest.transform().set_local_position({0, 1.1f, 0});
    auto& c = chest.add_component<engine::CapsuleCollider>();
    c.radius = 0.25f;
    c.height = 0.9f;
    c.set_trigger(true);
    engine::GameObject& cam = w.create_object("PlayerCamera", root);
    cam.set_tag(std::string(engine::kMainCameraTag));
    cam.transform().set_local_position({0, 1.6f, 0});
    cam.add_component<engine::Camera>();
    root->add_component<player>();
  });
  return *root;
}

struct MonsterLevel {
  test::Phone phone;
  engine::World& w = phone.world();
  engine::GameObject* avatar = nullptr;
  engine::GameObject* death_cam = nullptr;
  monster* m = nullptr;

  explicit MonsterLevel(bool with_avatar = true, engine::Vec3 avatar_at = {0, 0, 8}) {
    test::make_ground(w, 80);
    auto baked = engine::NavSurface::of(w).bake();
    EXPECT_TRUE(baked) << (baked ? "" : baked.error());
    if (with_avatar) avatar = &make_match_avatar(w, avatar_at);
    w.build([&] {
      death_cam = &w.create_object("DeathCam");
      death_cam->add_component<engine::Camera>();
      death_cam->set_active(false);
      auto& o = w.create_object("Monster");
      o.add_component<engine::NavMeshAgent>().stopping_distance = 0.5f;
      o.add_component<engine::audio::AudioSource>().play_on_awake = false;
      o.add_component<engine::anim::Animator>();
      auto& eyes = w.create_object(std::string(match_names::kEyes), &o);
      eyes.transform().set_local_position({0, 2.5f, 0});
      auto& growl = w.create_object("Growl", &o).add_component<engine::audio::AudioSource>();
      growl.play_on_awake = false;
      growl.clip = engine::audio::make_clip("growl", 1.0f);
      m = &o.add_component<monster>();
      m->eyes = engine::Ref<engine::Transform>(&eyes.transform(), eyes.ref().alive_token());
      m->growl = growl.ref<engine::audio::AudioSource>();
      m->deathCam = death_cam->ref();
      m->footsounds = {engine::audio::make_clip("step", 0.2f)};
    });
  }
  engine::audio::AudioSource& growl() { return *m->growl; }
  player& victim() { return *avatar->get_component<player>(); }
};

}  // namespace hw::game::testing
