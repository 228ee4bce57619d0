#pragma once
// Generated bodies: the skeleton, skinned meshes and animation clips of the players'
// humanoids, made by code from a body shape and a seed (the same inputs give the same
// bytes), and the component that puts one on an avatar or a menu model.
//
// One bone layout serves every body (players and the Weeper): the pelvis at the root, a
// spine of two bones to the neck and head, arms of upper arm, forearm and hand, legs of
// thigh, shin and foot. Bind rotations are identity, so a clip's rotations read in the
// body's own axes: +X pitches a bone's far end forward for the spine and back for a
// hanging limb (a thigh swings forward at negative X), +Z rolls a hanging limb towards +X.
//
// The player's Animator drives the motions: "Idle", "Walk" (walk and run blended by the
// float "groundSpeed", in m/s, feet in step with the state's footstep events), "Jump",
// "Turn" (stepping round, left or right by "turnAngle"), "Hide" (crouched) and "Die".
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/skeletal_animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/skinned_mesh.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

// Animator parameters of the generated bodies, beside the avatar's own (avatar_names.hpp).
namespace body_params {
inline constexpr std::string_view kGroundSpeed = "groundSpeed";  // float, m/s over the ground
inline constexpr std::string_view kHide = "Hide";                // bool: crouched in a hiding spot
inline constexpr std::string_view kDead = "Dead";                // bool: lies dead
}  // namespace body_params

namespace bones {
enum : int {
  kHips,
  kSpine,
  kChest,
  kNeck,
  kHead,
  kUpperArmL,
  kForeArmL,
  kHandL,
  kUpperArmR,
  kForeArmR,
  kHandR,
  kThighL,
  kShinL,
  kFootL,
  kThighR,
  kShinR,
  kFootR,
  kCount
};
}  // namespace bones

// Proportions of a body. Lengths follow the height; the scales stretch a part.
struct BodyShape {
  float height_m = 1.78f;
  float girth = 1.0f;         // thickness of limbs and trunk
  float shoulders_m = 0.40f;  // between the shoulder joints
  float hips_m = 0.19f;       // between the hip joints
  float arm_scale = 1.0f;
  float head_scale = 1.0f;
};

// Lengths of the parts, from a shape.
struct BodyLengths {
  float ankle_h, shin, thigh, hip_drop, spine, chest, neck, head, upper_arm, fore_arm, hand, foot;
};
BodyLengths body_lengths(const BodyShape& s);

engine::anim::SkeletonRef make_body_skeleton(const BodyShape& s);

// Height of the pelvis bone above the ground with the legs bent so (thigh pitch and knee
// bend in degrees): what keeps the feet on the ground in crouches and landings.
float pelvis_height(const BodyLengths& l, float thigh_deg, float knee_deg);

// The skinned parts of a player's body, in the template's order (player1 ...).
enum class HumanoidPart { Jacket, Skin, Hair, Eyes, Trousers, Shoes, Count };
inline constexpr int kHumanoidParts = static_cast<int>(HumanoidPart::Count);

// What tells the four characters apart besides their clothes.
struct CharacterLook {
  BodyShape shape;
  engine::Vec4 skin_tone{0.8f, 0.62f, 0.5f, 1};
  engine::Vec4 hair{0.2f, 0.14f, 0.1f, 1};
  int hair_style = 0;  // 0 short, 1 long, 2 cropped
};
CharacterLook character_look(int character);

struct GeneratedBody {
  engine::anim::SkeletonRef skeleton;
  std::array<engine::SkinnedMeshRef, kHumanoidParts> parts;
  std::vector<engine::anim::Motion> motions;
};

inline constexpr std::uint32_t kBodySeed = 0x5eed1e55u;

// Pure: the body of a look from a seed.
GeneratedBody generate_humanoid(const CharacterLook& look, std::uint32_t seed);
// The clips of the player's motions for a body of that shape.
std::vector<engine::anim::Motion> humanoid_motions(const BodyShape& shape);
// Made once per world and character, then shared by every avatar and menu model.
std::shared_ptr<const GeneratedBody> humanoid_body(engine::World& world, int character, std::uint32_t seed = kBodySeed);

// Dresses the object's skinned parts with a generated humanoid of a character: the skeleton
// and motions go to the object's SkeletalAnimator, the meshes to `parts`, the skin, hair
// and eye colours to their materials (clothes keep what the shop painted). On an avatar it
// follows the character its AvatarDress shows, and its right arm follows the item rigs'
// arm ("Body/RightUpperArm" ...) as far as the rigs "RigCamera" and "RigLight" weigh.
class HumanoidBody : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> parts;  // by HumanoidPart
  int character = 0;
  std::uint32_t seed = kBodySeed;

  void build(int character_index);
  int built() const { return built_; }
  float ground_speed() const { return ground_speed_; }

 protected:
  void on_first_active() override;
  void update() override;

 private:
  void follow_item_rigs();
  int built_ = -1;
  // The animator's "groundSpeed": the root's speed over the ground, eased. Measured the
  // same on the owner and on copies, which move by the stream.
  float ground_speed_ = 0;
  engine::Vec3 last_position_{0};
  bool has_last_ = false;
};

// Adds a humanoid under `parent` (a child "Figure" with its own Animator playing "Idle"),
// for the menu's models; returns the figure.
engine::GameObject& add_humanoid_figure(engine::World& world, engine::GameObject& parent, int character,
                                        engine::Vec4 jacket, engine::Vec4 trousers, int layer);

// The avatar's skinned part objects: adds a SkinnedMeshRenderer to each and a HumanoidBody
// and SkeletalAnimator to `root`.
HumanoidBody& add_humanoid_parts(engine::GameObject& root, const std::vector<engine::GameObject*>& slots,
                                 engine::Vec4 jacket, engine::Vec4 trousers);

}  // namespace hw::game

namespace hw::game {
// The player avatar's body: Body/player1 .. player8 under `body_root` (1 jacket, 2 skin,
// 3 hair, 4 eyes, 5 trousers, 6 shoes; 7 and 8 stay empty, kept for the layer sorting), a
// SkeletalAnimator and HumanoidBody on `root`. `slots` receives the eight objects.
HumanoidBody& add_avatar_body(engine::World& world, engine::GameObject& root, engine::GameObject& body_root,
                              engine::GameObject* (&slots)[8]);
}  // namespace hw::game
