#include "game/avatar/humanoid.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/rig/rig_layer.hpp"
#include "game/avatar/body_mesh.hpp"
#include "game/avatar/humanoid_clips.hpp"
#include "game/shop/avatar_dress.hpp"
#include "game/shop/looks.hpp"

namespace hw::game {

using namespace engine;
using anim::BoneTransform;

// ---- skeleton --------------------------------------------------------------------------

BodyLengths body_lengths(const BodyShape& s) {
  const float h = s.height_m;
  BodyLengths l{};
  l.ankle_h = 0.045f * h;
  l.shin = 0.235f * h;
  l.thigh = 0.235f * h;
  l.hip_drop = 0.03f * h;
  l.spine = 0.10f * h;
  l.chest = 0.10f * h;
  l.neck = 0.115f * h;
  l.head = 0.04f * h;
  l.upper_arm = 0.17f * h * s.arm_scale;
  l.fore_arm = 0.15f * h * s.arm_scale;
  l.hand = 0.10f * h * s.arm_scale;
  l.foot = 0.14f * h;
  return l;
}

float pelvis_height(const BodyLengths& l, float thigh_deg, float knee_deg) {
  float a = thigh_deg * kDeg2Rad, b = (thigh_deg + knee_deg) * kDeg2Rad;
  return l.ankle_h + l.thigh * std::cos(a) + l.shin * std::cos(b) + l.hip_drop;
}

anim::SkeletonRef make_body_skeleton(const BodyShape& s) {
  BodyLengths l = body_lengths(s);
  auto sk = std::make_shared<anim::Skeleton>();
  auto at = [](float x, float y, float z) {
    BoneTransform t;
    t.position = Vec3(x, y, z);
    return t;
  };
  const float hips_y = pelvis_height(l, 0, 0);
  const float shoulder_up = 0.09f * s.height_m;
  sk->add("Hips", -1, at(0, hips_y, 0));
  sk->add("Spine", bones::kHips, at(0, l.spine, 0));
  sk->add("Chest", bones::kSpine, at(0, l.chest, 0));
  sk->add("Neck", bones::kChest, at(0, l.neck, 0));
  sk->add("Head", bones::kNeck, at(0, l.head, 0));
  sk->add("UpperArm.L", bones::kChest, at(-s.shoulders_m * 0.5f, shoulder_up, 0));
  sk->add("ForeArm.L", bones::kUpperArmL, at(0, -l.upper_arm, 0));
  sk->add("Hand.L", bones::kForeArmL, at(0, -l.fore_arm, 0));
  sk->add("UpperArm.R", bones::kChest, at(s.shoulders_m * 0.5f, shoulder_up, 0));
  sk->add("ForeArm.R", bones::kUpperArmR, at(0, -l.upper_arm, 0));
  sk->add("Hand.R", bones::kForeArmR, at(0, -l.fore_arm, 0));
  sk->add("Thigh.L", bones::kHips, at(-s.hips_m * 0.5f, -l.hip_drop, 0));
  sk->add("Shin.L", bones::kThighL, at(0, -l.thigh, 0));
  sk->add("Foot.L", bones::kShinL, at(0, -l.shin, 0));
  sk->add("Thigh.R", bones::kHips, at(s.hips_m * 0.5f, -l.hip_drop, 0));
  sk->add("Shin.R", bones::kThighR, at(0, -l.thigh, 0));
  sk->add("Foot.R", bones::kShinR, at(0, -l.shin, 0));
  return sk;
}

// ---- characters ------------------------------------------------------------------------

CharacterLook character_look(int character) {
  CharacterLook c;
  switch (((character % 4) + 4) % 4) {
    case 0:  // the everyman
      c.shape = {1.78f, 1.0f, 0.40f, 0.19f, 1.0f, 1.0f};
      c.skin_tone = {0.82f, 0.64f, 0.52f, 1};
      c.hair = {0.22f, 0.15f, 0.10f, 1};
      c.hair_style = 0;
      break;
    case 1:  // tall and lanky
      c.shape = {1.90f, 0.85f, 0.38f, 0.18f, 1.04f, 0.95f};
      c.skin_tone = {0.55f, 0.38f, 0.28f, 1};
      c.hair = {0.08f, 0.07f, 0.07f, 1};
      c.hair_style = 2;
      break;
    case 2:  // short and broad
      c.shape = {1.66f, 1.25f, 0.46f, 0.22f, 0.96f, 1.05f};
      c.skin_tone = {0.90f, 0.74f, 0.64f, 1};
      c.hair = {0.62f, 0.32f, 0.14f, 1};
      c.hair_style = 0;
      break;
    case 3:  // slight, long hair
      c.shape = {1.70f, 0.88f, 0.36f, 0.20f, 0.98f, 1.0f};
      c.skin_tone = {0.76f, 0.58f, 0.44f, 1};
      c.hair = {0.80f, 0.66f, 0.38f, 1};
      c.hair_style = 1;
      break;
  }
  return c;
}

// ---- meshes ----------------------------------------------------------------------------

namespace {

struct Frame {
  anim::SkeletonRef sk;
  float k;  // metres of a 1.78 m body to this one's
  float g;  // girth
  Vec3 j(int b) const { return joint(*sk, b); }
};

void torso(BodyMeshBuilder& m, const Frame& f, float swell) {
  const float k = f.k, g = f.g * swell;
  Vec3 hips = f.j(bones::kHips), spine = f.j(bones::kSpine), chest = f.j(bones::kChest), neck = f.j(bones::kNeck);
  float shoulder_y = f.j(bones::kUpperArmL).y;
  // The hem sits just below the belt line: its rounded end disappears into the trousers.
  m.chain({{hips + Vec3(0, 0.0f * k, 0), Vec2(0.158f, 0.108f) * k * g, bones::kHips},
           {spine, Vec2(0.14f, 0.098f) * k * g, bones::kSpine},
           {chest, Vec2(0.165f, 0.112f) * k * g, bones::kChest},
           {Vec3(0, shoulder_y - 0.015f * k, 0), Vec2(0.185f, 0.105f) * k * g, bones::kChest},
           {neck - Vec3(0, 0.005f * k, 0), Vec2(0.06f, 0.05f) * k * g, bones::kChest}},
          14, 0.03f * k);
}

void sleeve(BodyMeshBuilder& m, const Frame& f, int upper, int fore, int hand, float swell) {
  const float k = f.k, g = f.g * swell;
  Vec3 sh = f.j(upper), el = f.j(fore), wr = f.j(hand);
  // The sleeve's rounded top starts inside the shoulder, so no pad shows above it.
  float in = sh.x > 0 ? -0.035f : 0.035f;
  m.chain({{sh + Vec3(in * k, -0.03f * k, 0), Vec2(0.056f, 0.056f) * k * g, upper},
           {el, Vec2(0.044f, 0.046f) * k * g, fore},
           {wr + Vec3(0, 0.02f * k, 0), Vec2(0.038f, 0.04f) * k * g, fore}},
          10, 0.03f * k);
}

void hand(BodyMeshBuilder& m, const Frame& f, int hand_bone, float length, float slim) {
  const float k = f.k;
  Vec3 wr = f.j(hand_bone);
  m.chain({{wr + Vec3(0, 0.01f * k, 0), Vec2(0.022f, 0.036f) * k * slim, hand_bone},
           {wr - Vec3(0, length * 0.45f, 0), Vec2(0.017f, 0.042f) * k * slim, hand_bone},
           {wr - Vec3(0, length * 0.85f, 0), Vec2(0.012f, 0.028f) * k * slim, hand_bone}},
          8, 0.03f * k);
}

void leg(BodyMeshBuilder& m, const Frame& f, int thigh, int shin, int foot, float swell) {
  const float k = f.k, g = f.g * swell;
  Vec3 hip = f.j(thigh), knee = f.j(shin), ankle = f.j(foot);
  m.chain({{hip + Vec3(0, 0.04f * k, 0), Vec2(0.078f, 0.08f) * k * g, thigh},
           {knee, Vec2(0.052f, 0.056f) * k * g, shin},
           {ankle + Vec3(0, 0.035f * k, 0), Vec2(0.04f, 0.042f) * k * g, shin}},
          12, 0.03f * k);
}

void shoe(BodyMeshBuilder& m, const Frame& f, int foot, float length) {
  const float k = f.k;
  Vec3 a = f.j(foot);
  float y = a.y * 0.55f;
  m.chain({{Vec3(a.x, y, a.z - 0.035f * k), Vec2(0.042f, 0.038f) * k, foot},
           {Vec3(a.x, y, a.z + length * 0.55f), Vec2(0.046f, 0.034f) * k, foot},
           {Vec3(a.x, y * 0.9f, a.z + length * 0.9f), Vec2(0.04f, 0.026f) * k, foot}},
          10, 0.03f * k);
  // The ankle, under the trouser hem.
  m.chain(
      {{a + Vec3(0, 0.045f * k, 0), Vec2(0.038f, 0.04f) * k, foot}, {Vec3(a.x, y, a.z), Vec2(0.04f, 0.042f) * k, foot}},
      10, 0.03f * k);
}

Vec3 head_centre(const Frame& f, float head_scale) {
  return f.j(bones::kHead) + Vec3(0, 0.06f * f.k * head_scale, 0.005f * f.k);
}

Vec3 head_radii(const Frame& f, float head_scale) { return Vec3(0.083f, 0.108f, 0.098f) * f.k * head_scale; }

}  // namespace

GeneratedBody generate_humanoid(const CharacterLook& look, std::uint32_t seed) {
  BodyRandom rnd(seed ^
                 static_cast<std::uint32_t>(look.hair_style * 7919 + static_cast<int>(look.shape.height_m * 1000)));
  BodyShape shape = look.shape;
  // A seed's own small differences: no two generated people are quite the same.
  shape.height_m *= rnd.range(0.985f, 1.015f);
  shape.girth *= rnd.range(0.96f, 1.04f);
  shape.shoulders_m *= rnd.range(0.97f, 1.03f);
  GeneratedBody body;
  body.skeleton = make_body_skeleton(shape);
  Frame f{body.skeleton, shape.height_m / 1.78f, shape.girth};
  const int n = bones::kCount;
  const float hs = shape.head_scale;

  BodyMeshBuilder jacket(n);
  torso(jacket, f, 1.0f);
  sleeve(jacket, f, bones::kUpperArmL, bones::kForeArmL, bones::kHandL, 1.0f);
  sleeve(jacket, f, bones::kUpperArmR, bones::kForeArmR, bones::kHandR, 1.0f);
  body.parts[static_cast<int>(HumanoidPart::Jacket)] = jacket.build("Jacket");

  BodyMeshBuilder skin(n);
  Vec3 hc = head_centre(f, hs), hr = head_radii(f, hs);
  skin.chain({{f.j(bones::kNeck) - Vec3(0, 0.03f * f.k, 0), Vec2(0.045f, 0.048f) * f.k * f.g, bones::kNeck},
              {f.j(bones::kHead) + Vec3(0, 0.03f * f.k, 0), Vec2(0.042f, 0.045f) * f.k * f.g, bones::kHead}},
             10, 0.02f * f.k);
  skin.ellipsoid(hc, hr, bones::kHead, 12, 16);
  skin.ellipsoid(hc + Vec3(0, -0.012f, 0.094f) * f.k * hs, Vec3(0.014f, 0.024f, 0.02f) * f.k * hs, bones::kHead, 6, 8);
  for (float side : {-1.0f, 1.0f})
    skin.ellipsoid(hc + Vec3(side * 0.083f, 0.0f, -0.005f) * f.k * hs, Vec3(0.014f, 0.028f, 0.02f) * f.k * hs,
                   bones::kHead, 6, 8);
  hand(skin, f, bones::kHandL, body_lengths(shape).hand, 1.0f);
  hand(skin, f, bones::kHandR, body_lengths(shape).hand, 1.0f);
  body.parts[static_cast<int>(HumanoidPart::Skin)] = skin.build("Skin");

  BodyMeshBuilder hair(n);
  float jitter = rnd.range(-0.02f, 0.02f);
  switch (look.hair_style) {
    case 1:
      hair.ellipsoid(hc + Vec3(0, -0.01f, -0.012f) * f.k, Vec3(hr.x * 1.1f, hr.y * 1.22f, hr.z * 1.1f), bones::kHead,
                     14, 18, [&](Vec3 u) { return u.y > -0.85f && (u.z < 0.25f + jitter || u.y > 0.45f); });
      break;
    case 2:
      hair.ellipsoid(hc + Vec3(0, 0.008f, -0.004f) * f.k, hr * 1.035f, bones::kHead, 12, 16,
                     [&](Vec3 u) { return u.y > 0.2f + jitter && (u.z < 0.45f || u.y > 0.55f); });
      break;
    default:
      hair.ellipsoid(hc + Vec3(0, 0.012f, -0.008f) * f.k, hr * 1.07f, bones::kHead, 12, 16,
                     [&](Vec3 u) { return u.y > -0.15f + jitter && (u.z < 0.3f || u.y > 0.42f); });
      break;
  }
  body.parts[static_cast<int>(HumanoidPart::Hair)] = hair.build("Hair");

  BodyMeshBuilder eyes(n);
  for (float side : {-1.0f, 1.0f})
    eyes.ellipsoid(hc + Vec3(side * 0.031f, 0.014f, 0.085f) * f.k * hs, Vec3(0.012f, 0.011f, 0.012f) * f.k * hs,
                   bones::kHead, 6, 8);
  // Brows: a dark line over each eye.
  for (float side : {-1.0f, 1.0f})
    eyes.ellipsoid(hc + Vec3(side * 0.032f, 0.036f, 0.088f) * f.k * hs, Vec3(0.02f, 0.005f, 0.008f) * f.k * hs,
                   bones::kHead, 4, 8);
  body.parts[static_cast<int>(HumanoidPart::Eyes)] = eyes.build("Eyes");

  BodyMeshBuilder trousers(n);
  Vec3 hips = f.j(bones::kHips);
  trousers.chain({{hips + Vec3(0, 0.02f * f.k, 0), Vec2(0.15f, 0.102f) * f.k * f.g, bones::kHips},
                  {hips - Vec3(0, 0.09f * f.k, 0), Vec2(0.15f, 0.1f) * f.k * f.g, bones::kHips}},
                 14, 0.03f * f.k);
  leg(trousers, f, bones::kThighL, bones::kShinL, bones::kFootL, 1.0f);
  leg(trousers, f, bones::kThighR, bones::kShinR, bones::kFootR, 1.0f);
  body.parts[static_cast<int>(HumanoidPart::Trousers)] = trousers.build("Trousers");

  BodyMeshBuilder shoes(n);
  shoe(shoes, f, bones::kFootL, body_lengths(shape).foot);
  shoe(shoes, f, bones::kFootR, body_lengths(shape).foot);
  body.parts[static_cast<int>(HumanoidPart::Shoes)] = shoes.build("Shoes");

  body.motions = humanoid_motions(shape);
  return body;
}

namespace {
struct BodyCache {
  std::map<std::pair<int, std::uint32_t>, std::shared_ptr<const GeneratedBody>> bodies;
};
}  // namespace

std::shared_ptr<const GeneratedBody> humanoid_body(World& world, int character, std::uint32_t seed) {
  auto& cache = world.shared<BodyCache>().bodies;
  auto key = std::make_pair(character, seed);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto body = std::make_shared<const GeneratedBody>(generate_humanoid(character_look(character), seed));
  cache.emplace(key, body);
  return body;
}

// ---- the component -----------------------------------------------------------------------

void HumanoidBody::build(int character_index) {
  auto body = humanoid_body(world(), character_index, seed);
  auto* skel = game_object().get_component<anim::SkeletalAnimator>();
  if (!skel) {
    world().log().error(logcat::anim, "HumanoidBody on '" + game_object().name() + "': no SkeletalAnimator");
    return;
  }
  skel->set_body(body->skeleton, body->motions);
  CharacterLook look = character_look(character_index);
  for (std::size_t i = 0; i < parts.size() && i < body->parts.size(); ++i) {
    SkinnedMeshRenderer* r = parts[i].get();
    if (!r) continue;
    r->bones = skel->ref<anim::SkeletalAnimator>();
    r->set_skin(body->parts[i]);
    switch (static_cast<HumanoidPart>(i)) {
      case HumanoidPart::Skin: r->material.color = look.skin_tone; break;
      case HumanoidPart::Hair: r->material.color = look.hair; break;
      case HumanoidPart::Eyes: r->material.color = Vec4(0.05f, 0.04f, 0.04f, 1); break;
      case HumanoidPart::Shoes: r->material.color = Vec4(0.12f, 0.1f, 0.09f, 1); break;
      default: break;
    }
  }
  character = character_index;
  built_ = character_index;
}

void HumanoidBody::on_first_active() {
  if (built_ < 0) build(character);
}

void HumanoidBody::follow_item_rigs() {
  auto* skel = game_object().get_component<anim::SkeletalAnimator>();
  Transform* upper = transform().find("Body/RightUpperArm");
  if (!skel || !upper) return;
  Transform* fore = upper->find("RightForeArm");
  Transform* hand = fore ? fore->find("RightHand") : nullptr;
  if (!hand) return;
  float weight = 0;
  for (const char* name : {"RigCamera", "RigLight"})
    if (Transform* t = transform().find(name))
      if (auto* rig = t->game_object().get_component<Rig>()) weight = std::max(weight, clamp01(rig->weight));
  if (skel->follows.empty()) {
    anim::BoneFollow f;
    f.upper = bones::kUpperArmR;
    f.lower = bones::kForeArmR;
    f.end = bones::kHandR;
    f.root = Ref<Transform>(upper, upper->game_object().ref().alive_token());
    f.mid = Ref<Transform>(fore, fore->game_object().ref().alive_token());
    f.tip = Ref<Transform>(hand, hand->game_object().ref().alive_token());
    skel->follows.push_back(f);
  }
  skel->follows.front().weight = weight;
}

void HumanoidBody::update() {
  follow_item_rigs();
  float dt = world().time().delta_time();
  Vec3 at = transform().position();
  if (has_last_ && dt > 0) {
    Vec3 d = at - last_position_;
    d.y = 0;
    // A teleport or a respawn is not a sprint.
    float v = std::min(glm::length(d) / dt, 12.0f);
    ground_speed_ += (v - ground_speed_) * clamp01(dt * 8.0f);
  }
  last_position_ = at;
  has_last_ = true;
  if (auto* a = game_object().get_component<anim::Animator>()) a->set_float(body_params::kGroundSpeed, ground_speed_);
  // The avatar wears the character its owner chose, once the dress call has come.
  if (auto* dress = game_object().get_component<AvatarDress>())
    if (dress->character_shown >= 0 && dress->character_shown != built_) build(dress->character_shown);
}

// ---- building ------------------------------------------------------------------------------

namespace {

anim::ControllerRef figure_controller() {
  auto c = std::make_shared<anim::AnimatorController>();
  c->name = "Figure";
  c->states.push_back(anim::make_clip("Idle", 1.0f, true));
  c->default_state = "Idle";
  return c;
}

Vec4 part_colour(int i, Vec4 jacket, Vec4 trousers) {
  if (i == static_cast<int>(HumanoidPart::Jacket)) return jacket;
  if (i == static_cast<int>(HumanoidPart::Trousers)) return trousers;
  return Vec4(1);
}

}  // namespace

HumanoidBody& add_humanoid_parts(GameObject& root, const std::vector<GameObject*>& slots, Vec4 jacket, Vec4 trousers) {
  auto& skel = root.get_component<anim::SkeletalAnimator>() ? *root.get_component<anim::SkeletalAnimator>()
                                                            : root.add_component<anim::SkeletalAnimator>();
  auto& body = root.add_component<HumanoidBody>();
  for (int i = 0; i < kHumanoidParts && i < static_cast<int>(slots.size()); ++i) {
    GameObject* o = slots[static_cast<std::size_t>(i)];
    auto& r = o->add_component<SkinnedMeshRenderer>();
    r.material.color = part_colour(i, jacket, trousers);
    r.bones = skel.ref<anim::SkeletalAnimator>();
    body.parts.push_back(r.ref<SkinnedMeshRenderer>());
  }
  return body;
}

GameObject& add_humanoid_figure(World& world, GameObject& parent, int character, Vec4 jacket, Vec4 trousers,
                                int layer) {
  GameObject& fig = world.create_object("Figure", &parent);
  fig.set_layer(layer);
  fig.add_component<anim::Animator>().controller = figure_controller();
  std::vector<GameObject*> slots;
  const char* names[kHumanoidParts] = {"Jacket", "Skin", "Hair", "Eyes", "Trousers", "Shoes"};
  for (const char* n : names) {
    GameObject& o = world.create_object(n, &fig);
    o.set_layer(layer);
    slots.push_back(&o);
  }
  HumanoidBody& body = add_humanoid_parts(fig, slots, jacket, trousers);
  body.character = character;
  return fig;
}

HumanoidBody& add_avatar_body(World& world, GameObject& root, GameObject& body_root, GameObject* (&slots)[8]) {
  for (int i = 0; i < 8; ++i) slots[i] = &world.create_object("player" + std::to_string(i + 1), &body_root);
  std::vector<GameObject*> parts(slots, slots + kHumanoidParts);
  // Until the owner's choice arrives: the first skin and character.
  return add_humanoid_parts(root, parts, skin_tint(0), character_tint(0));
}

}  // namespace hw::game
