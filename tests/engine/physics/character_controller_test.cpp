#include "engine/physics/character_controller.hpp"

#include <gtest/gtest.h>

#include "physics_fixture.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// Walks forward at a fixed speed every frame, as the simple walking component does.
class Walker : public Component {
 public:
  Vec3 speed{0, 0, 2};
  CharacterController* cc = nullptr;
  void update() override {
    // Looked up on the first update, so it does not matter in which order the two components were
    // added.
    if (!cc) cc = game_object().get_component<CharacterController>();
    cc->simple_move(speed);
  }
};

struct WalkScene {
  hw::test::Phone phone;
  CharacterController* cc = nullptr;
  Walker* walker = nullptr;
  WalkScene() {
    World& w = phone.world();
    hw::test::make_ground(w);
    w.build([&] {
      auto& o = w.create_object("Walker");
      // The capsule's centre stands 1.0 above its feet, so it starts 0.1 over the floor and
      // settles.
      o.transform().set_position({0, 1.1f, 0});
      cc = &o.add_component<CharacterController>();
      walker = &o.add_component<Walker>();
    });
  }
  float y() const { return cc->transform().position().y; }
  float z() const { return cc->transform().position().z; }
};

TEST(CharacterController, WalksUpAStepAndStopsAtAWall) {
  WalkScene s;
  World& w = s.phone.world();
  hw::test::make_box(w, "Step", {0, 0.125f, 5}, {4, 0.25f, 4});  // 0.25 high, from z = 3 to 7
  hw::test::make_box(w, "Wall", {0, 1.5f, 8}, {4, 3, 1});        // face at z = 7.5
  s.phone.run(1.0);
  EXPECT_TRUE(s.cc->is_grounded());
  // Taken at about z = 2, before the step begins at 3. Comparing against a measured height cancels
  // any small resting gap.
  float floor_y = s.y();
  s.phone.run(1.0);  // at about z = 3 now: onto the step
  s.phone.run(2.5);
  EXPECT_NEAR(s.y() - floor_y, 0.25f, 0.03f);
  EXPECT_TRUE(s.cc->is_grounded());
  // Against the wall: the capsule (radius 0.5) stops short of its face.
  EXPECT_LT(s.z(), 7.5f - 0.5f + 1e-3f);
  EXPECT_GT(s.z(), 7.5f - 0.5f - 0.15f);
  EXPECT_NE(s.cc->collision_flags() & kCollidedSides, 0u);
  // The velocity reflects the movement achieved: Walker still asks for 2 m/s, but the wall blocks
  // it.
  EXPECT_NEAR(s.cc->velocity().z, 0.0f, 0.05f);
}

TEST(CharacterController, SlidesAlongAWallItMeetsAtAnAngle) {
  WalkScene s;
  hw::test::make_box(s.phone.world(), "Wall", {0, 1.5f, 3}, {20, 3, 1});
  s.walker->speed = {1, 0, 2};
  s.phone.run(3.0);
  // The wall's face is at 2.5, so the centre stops by 2.0; unblocked it would have reached z = 6.
  EXPECT_LT(s.z(), 2.5f - 0.5f + 1e-3f);
  EXPECT_GT(s.cc->transform().position().x, 2.5f);  // kept moving sideways
}

TEST(CharacterController, RefusesABarrierTallerThanTheStepAndFallsOffLedges) {
  WalkScene s;
  World& w = s.phone.world();
  // Twice the height of the step climbed in the first test, and directly in the walker's way.
  hw::test::make_box(w, "Kerb", {0, 0.25f, 3}, {4, 0.5f, 1});  // 0.5 high: too tall
  s.phone.run(3.0);
  EXPECT_LT(s.z(), 2.5f - 0.5f + 1e-3f);

  WalkScene t;
  hw::test::make_box(t.phone.world(), "Ledge", {0, 2.0f, 0}, {4, 0.2f, 4});
  // The ledge's top is at 2.1, so a standing centre is at 3.1 and this start is a short drop.
  t.cc->transform().set_position({0, 3.2f, 0});
  t.phone.run(0.5);
  float on_ledge = t.y();
  EXPECT_NEAR(on_ledge, 2.1f + 1.0f, 0.1f);
  t.phone.run(2.0);  // walked off the edge at z = 2
  EXPECT_LT(t.y(), 1.2f);
  EXPECT_TRUE(t.cc->is_grounded());
}

TEST(CharacterController, WalksUpAGentleSlopeButNotASteepOne) {
  for (float angle : {20.0f, 60.0f}) {
    SCOPED_TRACE(angle);
    WalkScene s;
    World& w = s.phone.world();
    w.build([&] {
      auto& ramp = w.create_object("Ramp");
      ramp.transform().set_position({0, 0, 6});
      ramp.transform().set_euler_angles({-angle, 0, 0});  // rising towards +Z
      ramp.add_component<BoxCollider>().size = {4, 0.2f, 10};
    });
    s.phone.run(4.0);
    if (angle < 45) {
      // After 4 s the walker is near z = 8, where the 20 degree ramp is about 0.8 high, putting
      // its centre near 1.8.
      EXPECT_GT(s.y(), 1.5f);
    } else {
      EXPECT_LT(s.y(), 1.3f);
    }
  }
}

}  // namespace
