#include "game/avatar/humanoid.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avatar_fixture.hpp"
#include "engine/anim/skeletal_animator.hpp"
#include "engine/core/methods.hpp"
#include "engine/input/input.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/body_mesh.hpp"
#include "game/match/match_bodies.hpp"

namespace hw::test {
namespace {

using namespace hw::engine;
using namespace hw::game;

// The bytes of a skinned mesh: positions, normals, indices, joints and weights.
std::vector<unsigned char> bytes_of(const SkinnedMesh& m) {
  std::vector<unsigned char> out;
  auto put = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
  };
  put(m.mesh->positions.data(), m.mesh->positions.size() * sizeof(Vec3));
  put(m.mesh->normals.data(), m.mesh->normals.size() * sizeof(Vec3));
  put(m.mesh->indices.data(), m.mesh->indices.size() * sizeof(std::uint32_t));
  put(m.joints.data(), m.joints.size() * sizeof(m.joints[0]));
  put(m.weights.data(), m.weights.size() * sizeof(Vec4));
  return out;
}

std::vector<SkinnedMeshRef> all_parts(const GeneratedBody& b) { return {b.parts.begin(), b.parts.end()}; }
std::vector<SkinnedMeshRef> all_parts(const WeeperBodyData& b) { return {b.parts.begin(), b.parts.end()}; }

TEST(GeneratedBodies, TheSameSeedGivesTheSameBytesAndAnotherSeedAnotherBody) {
  for (int character = 0; character < 4; ++character) {
    auto a = all_parts(generate_humanoid(character_look(character), 7));
    auto b = all_parts(generate_humanoid(character_look(character), 7));
    auto c = all_parts(generate_humanoid(character_look(character), 8));
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(bytes_of(*a[i]), bytes_of(*b[i])) << "character " << character << " part " << i;
      EXPECT_NE(bytes_of(*a[i]), bytes_of(*c[i])) << "character " << character << " part " << i;
    }
  }
  auto w1 = all_parts(generate_weeper(kWeeperSeed)), w2 = all_parts(generate_weeper(kWeeperSeed));
  for (std::size_t i = 0; i < w1.size(); ++i) EXPECT_EQ(bytes_of(*w1[i]), bytes_of(*w2[i])) << "Weeper part " << i;
}

// Every vertex of every generated part is bound to bones of its skeleton with weights that
// sum to 1; characters differ in build, and the Weeper is taller than any of them.
TEST(GeneratedBodies, EveryPartIsAWholeSkinAndTheBuildsDiffer) {
  float heights[4];
  for (int character = 0; character < 4; ++character) {
    GeneratedBody body = generate_humanoid(character_look(character), kBodySeed);
    ASSERT_EQ(body.skeleton->size(), static_cast<std::size_t>(bones::kCount));
    for (const SkinnedMeshRef& part : body.parts) {
      ASSERT_TRUE(part && part->mesh);
      EXPECT_GT(part->mesh->triangle_count(), 20u) << part->mesh->name;
      EXPECT_TRUE(part->valid()) << part->mesh->name << " of character " << character;
      EXPECT_TRUE(part->mesh->valid()) << part->mesh->name;
      EXPECT_EQ(part->bone_count, bones::kCount);
    }
    heights[character] = body.parts[static_cast<int>(HumanoidPart::Skin)]->mesh->bounds().max.y;
  }
  EXPECT_GT(heights[1], heights[0] + 0.05f) << "the tall character";
  EXPECT_LT(heights[2], heights[0] - 0.05f) << "the short one";
  EXPECT_NEAR(heights[0], 1.78f, 0.08f);
  WeeperBodyData weeper = generate_weeper(kWeeperSeed);
  for (const SkinnedMeshRef& part : weeper.parts) EXPECT_TRUE(part->valid()) << part->mesh->name;
  Bounds wb = weeper.parts[0]->mesh->bounds();
  EXPECT_GT(wb.max.y, 2.3f);
  // Its hands hang low: the fingertips below its knees.
  float fingertips = joint(*weeper.skeleton, bones::kHandL).y - body_lengths(weeper_shape()).hand;
  EXPECT_LT(fingertips, joint(*weeper.skeleton, bones::kShinL).y);
}

// Footsteps keep coming from the walk state's events, and each one falls when a foot is
// ahead: the left at the first of the pair, the right at the second.
class StepListener : public Component {
 public:
  std::vector<float> lead;  // left ankle's z minus the right's, at each step
  void Step() {
    auto* s = game_object().get_component<anim::SkeletalAnimator>();
    lead.push_back(s->bone_position(bones::kFootL).z - s->bone_position(bones::kFootR).z);
  }
  static void declare_methods(MethodTable& t) { t.add("Step", &StepListener::Step); }
};

TEST(GeneratedBodies, AWalkingAvatarsStepsFallOnItsFeet) {
  SoloAvatar solo;
  GameObject& avatar = *solo.avatar.root;
  auto& steps = avatar.add_component<StepListener>();
  ASSERT_NE(avatar.get_component<HumanoidBody>(), nullptr);
  solo.phone.frames(5);
  solo.phone.input().feed_key(avatar_names::kKeyW, true);
  solo.phone.run(3.0);
  EXPECT_TRUE(solo.avatar.anim->is_in_state("Walk"));
  EXPECT_GT(avatar.get_component<HumanoidBody>()->ground_speed(), 3.0f);
  ASSERT_GE(steps.lead.size(), 6u) << "footsteps at a run's pace";
  // The first step may land while the walk fades in; from the second on, feet alternate.
  for (std::size_t i = 1; i < steps.lead.size(); ++i) {
    if (i % 2 == 0) {
      EXPECT_GT(steps.lead[i], 0.15f) << "step " << i << ": the left foot ahead";
    } else {
      EXPECT_LT(steps.lead[i], -0.15f) << "step " << i << ": the right foot ahead";
    }
  }
  // Standing still again, the body goes back to idle.
  solo.phone.input().feed_key(avatar_names::kKeyW, false);
  solo.phone.run(1.0);
  EXPECT_TRUE(solo.avatar.anim->is_in_state("Idle"));
}

}  // namespace
}  // namespace hw::test
