#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/anim/bone_clip.hpp"
#include "engine/anim/skeletal_animator.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::anim;

namespace {

// A shoulder at 1.5 m, an upper arm of 0.3 m and a forearm of 0.25 m hanging down.
SkeletonRef two_bone_arm() {
  auto s = std::make_shared<Skeleton>();
  BoneTransform shoulder, elbow, hand;
  shoulder.position = Vec3(0, 1.5f, 0);
  elbow.position = Vec3(0, -0.3f, 0);
  hand.position = Vec3(0, -0.25f, 0);
  s->add("Shoulder", -1, shoulder);
  s->add("Elbow", 0, elbow);
  s->add("Hand", 1, hand);
  return s;
}

BoneClipRef key_clip(std::string name, float length, std::vector<BoneTrack> tracks) {
  BoneClip c;
  c.name = std::move(name);
  c.length_s = length;
  c.loop = false;
  c.tracks = std::move(tracks);
  return std::make_shared<const BoneClip>(std::move(c));
}

struct Rig {
  hw::test::Phone phone{hw::test::PhoneOptions{"rig", 0.05f}};
  Animator* animator = nullptr;
  SkeletalAnimator* skeletal = nullptr;
  Rig(SkeletonRef skeleton, std::vector<Motion> motions, std::vector<ClipRef> states) {
    phone->build([&] {
      GameObject& o = phone->create_object("Body");
      animator = &o.add_component<Animator>();
      auto c = std::make_shared<AnimatorController>();
      c->states = std::move(states);
      c->default_state = c->states.front()->name;
      animator->controller = c;
      skeletal = &o.add_component<SkeletalAnimator>();
      skeletal->set_body(std::move(skeleton), std::move(motions));
    });
  }
};

void expect_near(Vec3 got, Vec3 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// The shoulder rolls out to 90 degrees about Z and the elbow bends the forearm forward to
// 90 degrees over one second; the hand's place follows from the two rotations by hand.
TEST(SkeletalAnimation, TwoBoneArmPutsTheHandWhereTheClipSays) {
  auto reach =
      key_clip("Reach", 1.0f,
               {{0, {{0, quat_identity()}, {0.5f, quat_from_euler(0, 0, 45)}, {1, quat_from_euler(0, 0, 90)}}, {}},
                {1, {{0, quat_identity()}, {0.5f, quat_from_euler(-45, 0, 0)}, {1, quat_from_euler(-90, 0, 0)}}, {}}});
  Rig rig(two_bone_arm(), {{"Reach", "", {{reach, 0}}, true, 0}}, {make_clip("Reach", 1.0f)});
  const float c45 = std::sqrt(0.5f);
  struct Case {
    float time_s;
    Vec3 hand;
  };
  // At 0.5 s: the forearm's 0.25 m turned 45 degrees forward, added to the upper arm, the
  // whole turned 45 degrees about Z from the shoulder.
  float fy = -0.3f - 0.25f * c45, fz = 0.25f * c45;
  for (Case c : {Case{0.0f, {0, 1.5f - 0.55f, 0}}, Case{0.5f, {-fy * c45, 1.5f + fy * c45, fz}},
                 Case{1.0f, {0.3f, 1.5f, 0.25f}}}) {
    rig.animator->play("Reach", c.time_s);
    rig.phone->step(0.0f);
    expect_near(rig.skeletal->bone_position(2), c.hand, 1e-4f, "hand at " + std::to_string(c.time_s) + " s");
  }
  // Played on, the state's clock drives the clip: 0.5 s later it is at the half-way pose.
  rig.animator->play("Reach", 0.0f);
  rig.phone->step(0.0f);
  for (int i = 0; i < 10; ++i) rig.phone->step(0.05f);
  expect_near(rig.skeletal->bone_position(2), {-fy * c45, 1.5f + fy * c45, fz}, 1e-3f, "hand after 0.5 s of play");
}

// An arm that follows three points (an IK rig's chain) takes their directions, whatever
// their lengths, as far as the follow weighs.
TEST(SkeletalAnimation, AnArmFollowsTheDirectionsOfARigsChain) {
  auto hang = key_clip("Hang", 1.0f, {});
  Rig rig(two_bone_arm(), {{"Hang", "", {{hang, 0}}, true, 0}}, {make_clip("Hang", 1.0f)});
  Transform* points[3] = {};
  rig.phone->build([&] {
    Vec3 at[3] = {{5, 1.5f, 0}, {5.6f, 1.5f, 0}, {5.6f, 1.5f, 0.5f}};  // twice the arm's size, elsewhere
    for (int i = 0; i < 3; ++i) {
      GameObject& o = rig.phone->create_object("P" + std::to_string(i));
      o.transform().set_position(at[i]);
      points[i] = &o.transform();
    }
  });
  BoneFollow f;
  f.upper = 0;
  f.lower = 1;
  f.end = 2;
  f.root = Ref<Transform>(points[0], points[0]->game_object().ref().alive_token());
  f.mid = Ref<Transform>(points[1], points[1]->game_object().ref().alive_token());
  f.tip = Ref<Transform>(points[2], points[2]->game_object().ref().alive_token());
  f.weight = 1;
  rig.skeletal->follows.push_back(f);
  rig.phone->step(0.02f);
  expect_near(rig.skeletal->bone_position(1), {0.3f, 1.5f, 0}, 1e-4f, "the elbow out along +X");
  expect_near(rig.skeletal->bone_position(2), {0.3f, 1.5f, 0.25f}, 1e-4f, "the hand forward of it");
  rig.skeletal->follows[0].weight = 0;
  rig.phone->step(0.02f);
  expect_near(rig.skeletal->bone_position(2), {0, 0.95f, 0}, 1e-4f, "weight 0: the clip's hanging arm");
}

TEST(SkeletalAnimation, BlendingHalfwayLandsHalfway) {
  auto still = key_clip("Still", 1.0f, {{2, {{0, quat_identity()}}, {{0, Vec3(0, -0.25f, 0)}}}});
  auto moved = key_clip("Moved", 1.0f, {{2, {{0, quat_from_euler(0, 60, 0)}}, {{0, Vec3(1, -0.25f, 0)}}}});
  std::vector<Motion> motions = {{"Move", "speed", {{still, 0}, {moved, 2}}, true, 0},
                                 {"Still", "", {{still, 0}}, false, 0},
                                 {"Moved", "", {{moved, 0}}, false, 0.2f}};
  Rig rig(two_bone_arm(), motions, {make_clip("Move", 1), make_clip("Still", 1), make_clip("Moved", 1)});
  struct Case {
    float speed, x, yaw_deg;
  };
  // Along the parameter: between the points by where it lies, the end points beyond them.
  for (Case c : {Case{1.0f, 0.5f, 30}, Case{0.0f, 0, 0}, Case{2.0f, 1, 60}, Case{-1.0f, 0, 0}, Case{5.0f, 1, 60},
                 Case{0.5f, 0.25f, -1}}) {
    rig.animator->set_float("speed", c.speed);
    rig.phone->step(0.0f);
    const BoneTransform& hand = rig.skeletal->pose().local[2];
    EXPECT_NEAR(hand.position.x, c.x, 1e-5f) << "speed " << c.speed;
    if (c.yaw_deg >= 0) { EXPECT_NEAR(quat_angle_deg(hand.rotation, quat_identity()), c.yaw_deg, 0.01f) << c.speed; }
  }
  // Between states: half the fade time in, the pose is half way from the old to the new.
  rig.animator->play("Still");
  rig.phone->step(0.05f);
  rig.animator->play("Moved");
  rig.phone->step(0.1f);
  EXPECT_NEAR(rig.skeletal->fade_weight(), 0.5f, 1e-5f);
  EXPECT_NEAR(rig.skeletal->pose().local[2].position.x, 0.5f, 1e-5f);
  EXPECT_NEAR(quat_angle_deg(rig.skeletal->pose().local[2].rotation, quat_identity()), 30.0f, 0.01f);
  rig.phone->step(0.2f);
  EXPECT_NEAR(rig.skeletal->pose().local[2].position.x, 1.0f, 1e-5f);
}

TEST(SkeletalAnimation, SkinningWeightsSumToOne) {
  struct Case {
    std::vector<std::pair<int, float>> in;
    std::array<std::uint16_t, 4> joints;
    Vec4 weights;
  };
  // More than four influences keep the heaviest four; a bone named twice adds up; nothing
  // usable binds to the root.
  for (const Case& c :
       {Case{{{1, 0.2f}, {2, 0.2f}, {3, 0.15f}, {4, 0.15f}, {5, 0.1f}, {1, 0.2f}},
             {1, 2, 3, 4},
             Vec4(0.4f, 0.2f, 0.15f, 0.15f) / 0.9f},
        Case{{{7, 3.0f}}, {7, 0, 0, 0}, Vec4(1, 0, 0, 0)},
        Case{{{2, 0.0f}, {3, -1.0f}}, {0, 0, 0, 0}, Vec4(1, 0, 0, 0)}, Case{{}, {0, 0, 0, 0}, Vec4(1, 0, 0, 0)}}) {
    SkinInfluences w = strongest_four(c.in);
    EXPECT_EQ(w.joints, c.joints);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(w.weights[k], c.weights[k], 1e-6f);
    EXPECT_FLOAT_EQ(w.weights.x + w.weights.y + w.weights.z + w.weights.w, 1.0f);
  }
  // A mesh whose weights do not sum to 1 is refused.
  SkinnedMesh m;
  Mesh base;
  base.positions = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  base.normals.assign(3, Vec3(0, 0, 1));
  base.uvs.assign(3, Vec2(0));
  base.indices = {0, 1, 2};
  m.mesh = std::make_shared<const Mesh>(base);
  m.bone_count = 3;
  m.joints.assign(3, {0, 1, 0, 0});
  m.weights.assign(3, Vec4(0.5f, 0.5f, 0, 0));
  EXPECT_TRUE(m.valid());
  m.weights[1] = Vec4(0.5f, 0.4f, 0, 0);
  EXPECT_FALSE(m.valid());
  m.weights[1] = Vec4(0.5f, 0.5f, 0, 0);
  m.joints[2] = {0, 3, 0, 0};
  EXPECT_FALSE(m.valid()) << "a joint past the skeleton";
}

// A vertex on the hand follows the hand; one shared half and half by two bones lands
// half way between where each bone would take it.
TEST(SkeletalAnimation, SkinnedVerticesFollowTheirBones) {
  SkeletonRef arm = two_bone_arm();
  Pose pose = bind_pose(*arm);
  pose.local[1].rotation = quat_from_euler(-90, 0, 0);  // the forearm points forward
  std::vector<Mat4> model, skin;
  model_transforms(*arm, pose, model);
  skin_matrices(*arm, model, skin);
  SkinnedMesh m;
  Mesh base;
  base.positions = {Vec3(0, 0.95f, 0), Vec3(0, 1.0f, 0.0f), Vec3(0.1f, 1.5f, 0)};
  base.normals.assign(3, Vec3(0, 0, 1));
  base.uvs.assign(3, Vec2(0));
  base.indices = {0, 1, 2};
  m.mesh = std::make_shared<const Mesh>(base);
  m.bone_count = 3;
  m.joints = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}};
  m.weights = {Vec4(1, 0, 0, 0), Vec4(0.5f, 0.5f, 0, 0), Vec4(1, 0, 0, 0)};
  Mesh posed = skin_on_cpu(m, skin);
  expect_near(posed.positions[0], Vec3(0, 1.2f, 0.25f), 1e-5f, "the hand's vertex");
  // 0.2 m below the elbow: the upper arm keeps it there, the forearm swings it to 0.2 m in
  // front of the elbow; shared, it sits between.
  expect_near(posed.positions[1], Vec3(0, 1.1f, 0.1f), 1e-5f, "a vertex shared by two bones");
  expect_near(posed.positions[2], Vec3(0.1f, 1.5f, 0), 1e-5f, "a shoulder vertex stays");
  expect_near(posed.normals[0], Vec3(0, 1, 0), 1e-5f, "the hand's normal turns with it");
}

}  // namespace
