#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/rig/rig_builder.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/rig/two_bone_ik.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using hw::test::Phone;

namespace {

// A straight arm along -Y from the shoulder at (0, 2, 0): bones 1 m and 1 m.
struct Arm {
  Phone phone;
  GameObject *upper, *fore, *hand, *target, *other;
  Rig* rig;
  TwoBoneIKConstraint* ik;
  RigBuilder* builder;
  Arm() {
    World& w = phone.world();
    // The hierarchy, the constraint's references and the layer are wired inside one build call,
    // before a frame has run.
    w.build([&] {
      auto& body = w.create_object("body");
      upper = &w.create_object("upper", &body);
      upper->transform().set_position(Vec3(0, 2, 0));
      fore = &w.create_object("fore", upper);
      fore->transform().set_local_position(Vec3(0, -1, 0));
      // Because of the bend the resting hand is about 0.17 m (sin 10 degrees) off the straight
      // line, so tests compare with a measured rest position and not with a constant.
      fore->transform().set_local_rotation(angle_axis(10, vec::right));  // a slight bend
      hand = &w.create_object("hand", fore);
      hand->transform().set_local_position(Vec3(0, -1, 0));
      target = &w.create_object("target");
      other = &w.create_object("other");
      auto& rig_obj = w.create_object("rig", &body);
      rig = &rig_obj.add_component<Rig>();
      ik = &w.create_object("ik", &rig_obj).add_component<TwoBoneIKConstraint>();
      ik->data.root = upper->ref();
      ik->data.mid = fore->ref();
      ik->data.tip = hand->ref();
      ik->data.target = target->ref();
      builder = &body.add_component<RigBuilder>();
      builder->layers.push_back({rig->ref<Rig>(), true});
    });
  }
  Vec3 tip() const { return hand->transform().position(); }
};

}  // namespace

TEST(Rigging, TwoBoneConstraintReachesTargetsKeepingBoneLengths) {
  struct Case {
    Vec3 target;
    Vec3 expected_tip;
  };
  const Case cases[] = {
      {{0.5f, 1.0f, 0.8f}, {0.5f, 1.0f, 0.8f}},   // within reach
      {{1.2f, 2.0f, 0.0f}, {1.2f, 2.0f, 0.0f}},   // sideways, bent hard
      {{0.0f, -3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},  // out of reach: stretched towards it
  };
  for (const auto& c : cases) {
    Arm arm;
    arm.target->transform().set_position(c.target);
    arm.phone.frame();
    EXPECT_LT(glm::length(arm.tip() - c.expected_tip), 2e-3f) << "target " << c.target.x << "," << c.target.y;
    EXPECT_NEAR(glm::length(arm.fore->transform().position() - Vec3(0, 2, 0)), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(arm.tip() - arm.fore->transform().position()), 1.0f, 1e-4f);
  }
}

TEST(Rigging, LayerWeightBlendsAndZeroGivesTheBonesBack) {
  Arm arm;
  // Read before the first frame, while the constraint has not yet moved anything.
  Vec3 rest = arm.tip();
  arm.target->transform().set_position(Vec3(1, 1.5f, 0.5f));
  arm.rig->weight = 0.0f;
  arm.phone.frames(3);
  EXPECT_LT(glm::length(arm.tip() - rest), 1e-4f);
  arm.rig->weight = 1.0f;
  arm.phone.frames(3);
  EXPECT_LT(glm::length(arm.tip() - Vec3(1, 1.5f, 0.5f)), 2e-3f);
  Vec3 full = arm.tip();
  arm.rig->weight = 0.5f;
  arm.phone.frames(3);
  // The half pose has to differ from both ends, and five further frames must not change it. That
  // holds only if each frame blends from the rest pose and not from the previous result.
  Vec3 half = arm.tip();
  EXPECT_GT(glm::length(half - rest), 0.05f);
  EXPECT_GT(glm::length(half - full), 0.05f) << "half weight does not creep towards the full pose frame by frame";
  arm.phone.frames(5);
  EXPECT_LT(glm::length(arm.tip() - half), 1e-4f);
  // One frame at zero weight is enough to give the rest pose back.
  arm.rig->weight = 0.0f;
  arm.phone.frame();
  EXPECT_LT(glm::length(arm.tip() - rest), 1e-4f);
}

TEST(Rigging, NewTargetTakesEffectOnlyAfterRebuild) {
  Arm arm;
  arm.target->transform().set_position(Vec3(0.5f, 1.0f, 0.5f));
  arm.other->transform().set_position(Vec3(-0.6f, 1.2f, 0.3f));
  arm.phone.frame();
  // The first frame has already triggered the build, and the explicit call further down is the
  // second one.
  EXPECT_EQ(arm.builder->build_count(), 1);
  // Changes the data alone. The constraint goes on using the target it took at build time.
  arm.ik->data.target = arm.other->ref();
  arm.phone.frame();
  EXPECT_LT(glm::length(arm.tip() - Vec3(0.5f, 1.0f, 0.5f)), 2e-3f) << "still bound to the old target";
  arm.builder->build();
  arm.phone.frame();
  EXPECT_EQ(arm.ik->bound_target(), arm.other);
  EXPECT_LT(glm::length(arm.tip() - Vec3(-0.6f, 1.2f, 0.3f)), 2e-3f);
}

TEST(Rigging, MissingBonesAreLoggedAndSkipped) {
  Arm arm;
  // Capture has to be on before the build, or the message checked below would not be recorded.
  arm.phone.log().set_capture(true);
  arm.ik->data.mid.reset();
  EXPECT_FALSE(arm.builder->build());
  EXPECT_TRUE(arm.phone.log().contains("TwoBoneIKConstraint on 'ik': no mid"));
  arm.phone.frame();  // nothing bound, nothing moves, nothing crashes
  // Putting the bone back makes the next build succeed, so a failed one leaves nothing that blocks
  // it.
  arm.ik->data.mid = arm.fore->ref();
  EXPECT_TRUE(arm.builder->build());
  arm.phone->destroy(*arm.target);
  arm.phone.frames(2);  // a destroyed target leaves the pose alone
}
