// The body left at the place of death: the dead player's generated humanoid, dressed as the
// avatar was, lying in its "Die" pose; with no avatar to copy, the first skin and character.
#include "game/death/dead_body.hpp"

#include <gtest/gtest.h>

#include "death_fixture.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/skeletal_animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/scene/camera.hpp"
#include "game/avatar/humanoid.hpp"
#include "game/shop/avatar_dress.hpp"
#include "game/shop/looks.hpp"

namespace hw::game {
namespace {

using engine::GameObject;

struct Figure {
  HumanoidBody* body = nullptr;
  engine::anim::Animator* animator = nullptr;
  engine::anim::SkeletalAnimator* skeleton = nullptr;
};

Figure figure_of(GameObject& dead) {
  Figure f;
  engine::Transform* t = dead.transform().find("Figure");
  if (!t) return f;
  f.body = t->game_object().get_component<HumanoidBody>();
  f.animator = t->game_object().get_component<engine::anim::Animator>();
  f.skeleton = t->game_object().get_component<engine::anim::SkeletalAnimator>();
  return f;
}

engine::Vec4 colour(const HumanoidBody& b, HumanoidPart p) { return b.parts[static_cast<int>(p)]->material.color; }

// Lies on the ground: the head no higher than a lying body's, the skin a whole humanoid's.
void expect_lying(const Figure& f) {
  ASSERT_TRUE(f.body && f.animator && f.skeleton);
  EXPECT_TRUE(f.animator->is_in_state("Die"));
  EXPECT_TRUE(f.animator->get_bool(body_params::kDead));
  EXPECT_LT(f.skeleton->bone_position(bones::kHead).y, 0.45f) << "standing, the head is at about 1.6 m";
  for (auto& part : f.body->parts) {
    ASSERT_TRUE(part);
    EXPECT_NE(part->skin, nullptr);
  }
}

TEST(DeathBody, TheBodyIsTheDeadPlayersHumanoidInItsClothesLyingDead) {
  testing::SoloDeath s;
  GameObject& me = s.me();
  me.get_component<AvatarDress>()->DressAvatar(2, 3);
  s.phone.frames(3);
  s.kill();
  s.phone.run(2.5);
  GameObject* dead = testing::body(s.w);
  ASSERT_NE(dead, nullptr) << s.log_text();
  ASSERT_NE(dead->get_component<engine::NetworkView>(), nullptr);
  Figure f = figure_of(*dead);
  expect_lying(f);
  EXPECT_EQ(f.body->built(), 3) << "the dead player's character";
  EXPECT_EQ(colour(*f.body, HumanoidPart::Jacket), skin_tint(2));
  EXPECT_EQ(colour(*f.body, HumanoidPart::Trousers), character_tint(3));
  EXPECT_EQ(colour(*f.body, HumanoidPart::Skin), character_look(3).skin_tone);
}

// The dead avatar goes on walking with its owner, in its die pose: no camera of the match
// may draw it, or the living see a lying figure that moves. The body is what they see.
TEST(DeathBody, TheMatchsCamerasDrawTheBodyButNotTheDeadAvatar) {
  testing::SoloDeath s;
  GameObject& me = s.me();
  s.phone.frames(3);
  s.kill();
  s.phone.run(2.5);
  GameObject* dead = testing::body(s.w);
  ASSERT_NE(dead, nullptr) << s.log_text();
  Figure f = figure_of(*dead);
  ASSERT_TRUE(f.body);
  const std::vector<int> avatar_layers = testing::body_layers(me);
  ASSERT_EQ(avatar_layers, testing::layers_of(layers::kDeadPlayers, layers::kDeadPlayers));
  auto cameras = s.w.find_objects_of_type<engine::Camera>();
  ASSERT_FALSE(cameras.empty());
  for (engine::Camera* cam : cameras) {
    SCOPED_TRACE(cam->game_object().name());
    for (int layer : avatar_layers) EXPECT_FALSE(cam->renders_layer(layer));
    for (auto& part : f.body->parts) EXPECT_TRUE(cam->renders_layer(part->game_object().layer()));
  }
}

TEST(DeathBody, WithNoAvatarToCopyTheBodyKeepsTheFirstLook) {
  test::Phone phone;
  engine::World& w = phone.world();
  register_death_templates(w);
  GameObject* dead = w.templates().instantiate(death_names::kBodyTemplate, engine::Vec3(4, 0, 2));
  ASSERT_NE(dead, nullptr);
  phone.run(4.0);
  auto* look = dead->get_component<DeadBodyLook>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->character_shown, -1);
  EXPECT_FALSE(look->enabled()) << "it stops looking once its wait is over";
  Figure f = figure_of(*dead);
  expect_lying(f);
  EXPECT_EQ(f.body->built(), 0);
  EXPECT_EQ(colour(*f.body, HumanoidPart::Jacket), skin_tint(0));
  EXPECT_EQ(colour(*f.body, HumanoidPart::Trousers), character_tint(0));
}

}  // namespace
}  // namespace hw::game
