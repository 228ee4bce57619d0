#include "game/match/match_bodies.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "game/avatar/body_mesh.hpp"
#include "game/avatar/humanoid_clips.hpp"
#include "game/core/tags.hpp"
#include "game/match/hiding.hpp"
#include "game/match/monster.hpp"

namespace hw::game {

using namespace engine;
using namespace clip_math;
using anim::BoneClipBuilder;

BodyShape weeper_shape() { return {2.55f, 0.55f, 0.34f, 0.15f, 1.45f, 0.8f}; }

WeeperBodyData generate_weeper(std::uint32_t seed) {
  BodyRandom rnd(seed);
  BodyShape shape = weeper_shape();
  shape.height_m *= rnd.range(0.98f, 1.02f);
  shape.arm_scale *= rnd.range(0.97f, 1.03f);
  WeeperBodyData out;
  out.skeleton = make_body_skeleton(shape);
  const anim::Skeleton& sk = *out.skeleton;
  const float k = shape.height_m / 1.78f, g = shape.girth;
  BodyLengths l = body_lengths(shape);
  auto j = [&](int b) { return joint(sk, b); };
  const int n = bones::kCount;

  BodyMeshBuilder skin(n);
  // A narrow trunk with the ribs' cage high and a waist like a wrist.
  skin.chain({{j(bones::kHips) - Vec3(0, 0.05f * k, 0), Vec2(0.13f, 0.09f) * k * g, bones::kHips},
              {j(bones::kSpine), Vec2(0.09f, 0.07f) * k * g, bones::kSpine},
              {j(bones::kChest), Vec2(0.15f, 0.1f) * k * g, bones::kChest},
              {j(bones::kNeck) - Vec3(0, 0.02f * k, 0), Vec2(0.17f, 0.09f) * k * g, bones::kChest},
              {j(bones::kNeck) + Vec3(0, 0.01f * k, 0), Vec2(0.05f, 0.045f) * k, bones::kNeck},
              {j(bones::kHead) + Vec3(0, 0.03f * k, 0), Vec2(0.04f, 0.04f) * k, bones::kHead}},
             12, 0.03f * k);
  for (auto [u, f, h] : {std::tuple{bones::kUpperArmL, bones::kForeArmL, bones::kHandL},
                         std::tuple{bones::kUpperArmR, bones::kForeArmR, bones::kHandR}}) {
    skin.chain({{j(u), Vec2(0.05f, 0.05f) * k * g, u},
                {j(f), Vec2(0.035f, 0.038f) * k * g, f},
                {j(h), Vec2(0.026f, 0.03f) * k * g, f}},
               8, 0.04f * k);
    // Long fingers: a narrow palm and a spray of thin bones, all on the hand.
    Vec3 w = j(h);
    skin.chain({{w, Vec2(0.016f, 0.03f) * k, h}, {w - Vec3(0, 0.06f * k, 0), Vec2(0.014f, 0.032f) * k, h}}, 8,
               0.02f * k);
    for (int fi = 0; fi < 4; ++fi) {
      float z = (static_cast<float>(fi) - 1.5f) * 0.018f * k;
      float len = l.hand * (0.95f + 0.12f * static_cast<float>(fi % 2)) * rnd.range(0.95f, 1.05f);
      skin.chain({{w + Vec3(0, -0.06f * k, z), Vec2(0.007f, 0.007f) * k, h},
                  {w + Vec3(0, -0.06f * k - len * 0.5f, z * 1.2f), Vec2(0.006f, 0.006f) * k, h},
                  {w + Vec3(0, -0.06f * k - len, z * 1.3f + 0.01f * k), Vec2(0.004f, 0.004f) * k, h}},
                 5, 0.03f * k);
    }
  }
  for (auto [t, s, f] : {std::tuple{bones::kThighL, bones::kShinL, bones::kFootL},
                         std::tuple{bones::kThighR, bones::kShinR, bones::kFootR}}) {
    skin.chain({{j(t) + Vec3(0, 0.03f * k, 0), Vec2(0.06f, 0.065f) * k * g, t},
                {j(s), Vec2(0.04f, 0.045f) * k * g, s},
                {j(f), Vec2(0.03f, 0.032f) * k * g, s}},
               10, 0.04f * k);
    Vec3 a = j(f);
    skin.chain({{a, Vec2(0.03f, 0.03f) * k, f},
                {Vec3(a.x, a.y * 0.4f, a.z + 0.06f * k), Vec2(0.035f, 0.02f) * k, f},
                {Vec3(a.x, a.y * 0.3f, a.z + l.foot * 0.9f), Vec2(0.025f, 0.012f) * k, f}},
               8, 0.03f * k);
  }
  // The head: long, narrow, the jaw hanging.
  Vec3 hc = j(bones::kHead) + Vec3(0, 0.09f * k, 0.01f * k);
  Vec3 hr = Vec3(0.068f, 0.125f, 0.085f) * k;
  skin.ellipsoid(hc, hr, bones::kHead, 14, 16);
  out.parts[static_cast<int>(WeeperPart::Skin)] = skin.build("WeeperSkin");

  BodyMeshBuilder dark(n);
  for (float side : {-1.0f, 1.0f})
    dark.ellipsoid(hc + Vec3(side * 0.026f * k, 0.02f * k, hr.z * 0.86f), Vec3(0.018f, 0.03f, 0.012f) * k, bones::kHead,
                   6, 8);
  dark.ellipsoid(hc + Vec3(0, -0.065f * k, hr.z * 0.8f), Vec3(0.02f, 0.04f, 0.012f) * k, bones::kHead, 6, 8);
  out.parts[static_cast<int>(WeeperPart::Dark)] = dark.build("WeeperDark");

  BodyMeshBuilder rags(n);
  // A torn shawl over the shoulders: a shell cut ragged at its hem.
  Vec3 sc = j(bones::kChest) + Vec3(0, 0.05f * k, 0);
  std::vector<float> hem;
  for (int i = 0; i < 16; ++i) hem.push_back(rnd.range(-0.7f, -0.1f));
  rags.ellipsoid(sc, Vec3(0.135f, 0.15f, 0.085f) * k, bones::kChest, 12, 16, [&](Vec3 u) {
    float a = std::atan2(u.z, u.x) / (2 * kPi) + 0.5f;
    int i = std::clamp(static_cast<int>(a * 16.0f), 0, 15);
    return u.y > hem[static_cast<std::size_t>(i)] && u.y < 0.75f;
  });
  out.parts[static_cast<int>(WeeperPart::Rags)] = rags.build("WeeperRags");
  return out;
}

namespace {

constexpr int kSamples = 36;

struct Lean {
  float spine, chest, neck, head, head_roll;
};

void hunch(BoneClipBuilder& b, const Lean& l, float sway) {
  b.rotate(bones::kSpine, [=](float ph) { return Vec3(l.spine, 3.0f * wave(ph, 0.25f) * sway, 0); });
  b.rotate(bones::kChest, [=](float ph) { return Vec3(l.chest, -5.0f * wave(ph, 0.25f) * sway, 0); });
  b.rotate(bones::kNeck, [=](float) { return Vec3(l.neck, 0, 0); });
  b.rotate(bones::kHead, [=](float ph) { return Vec3(l.head, 0, l.head_roll + 3.0f * wave(ph * 2, 0.1f)); });
}

anim::BoneClipRef gait(const char* name, const BodyShape& s, float length_s, float thigh, float knee_swing,
                       float knee_stance, float bob, float arm_fwd, float arm_swing, const Lean& lean) {
  BodyLengths l = body_lengths(s);
  BoneClipBuilder b(name, length_s, true, kSamples);
  struct Side {
    int thigh, shin, foot, upper, fore;
    float down, out;
  };
  Side sides[2] = {
      {bones::kThighL, bones::kShinL, bones::kFootL, bones::kUpperArmL, bones::kForeArmL, kLeftFootDown, -1},
      {bones::kThighR, bones::kShinR, bones::kFootR, bones::kUpperArmR, bones::kForeArmR, kRightFootDown, 1}};
  for (const Side& sd : sides) {
    auto th = [=](float ph) { return -thigh * wave(ph, sd.down) - 4.0f; };
    auto kn = [=](float ph) {
      float w = positive(wave(ph, sd.down - 0.25f));
      return knee_stance + knee_swing * w * w;
    };
    b.rotate(sd.thigh, [=](float ph) { return Vec3(th(ph), 0, 0); });
    b.rotate(sd.shin, [=](float ph) { return Vec3(kn(ph), 0, 0); });
    b.rotate(sd.foot, [=](float ph) { return Vec3(-(th(ph) + kn(ph)) * 0.6f, 0, 0); });
    b.rotate(sd.upper, [=](float ph) {
      return Vec3(arm_fwd - arm_swing * wave(ph, sd.down + 0.5f), 0, sd.out * (6.0f + 3.0f * wave(ph, sd.down)));
    });
    b.rotate(sd.fore, [=](float ph) { return Vec3(-10.0f - 6.0f * positive(wave(ph, sd.down)), 0, 0); });
  }
  const float hips_y = pelvis_height(l, -4, knee_stance);
  b.move(bones::kHips, [=](float ph) {
    return Vec3(-0.03f * std::sin(kTau * (ph - kLeftFootDown)), hips_y - bob * (1 + wave(ph * 2, kLeftFootDown * 2)),
                0);
  });
  b.rotate(bones::kHips, [=](float ph) { return Vec3(0, 8.0f * wave(ph, kLeftFootDown), 4.0f * wave(ph, 0)); });
  hunch(b, lean, 1.0f);
  return b.build();
}

anim::BoneClipRef weeper_walk() {
  return gait("weeper_walk", weeper_shape(), 1.2f, 20, 45, 10, 0.025f, -4, 8, {18, 12, 22, -28, 16});
}
anim::BoneClipRef weeper_chase() {
  return gait("weeper_chase", weeper_shape(), 1.2f, 44, 95, 18, 0.05f, -70, 16, {30, 12, 10, -35, 6});
}

anim::BoneClipRef weeper_search() {
  BodyLengths l = body_lengths(weeper_shape());
  // Stands and looks round, the head twitching ahead of the slow turn of the trunk.
  BoneClipBuilder b("weeper_search", 2.4f, true, 72);
  b.move(bones::kHips, [=](float ph) { return Vec3(0, pelvis_height(l, -6, 14) - 0.01f * wave(ph * 2, 0), 0); });
  for (int t : {bones::kThighL, bones::kThighR}) b.rotate(t, [](float) { return Vec3(-6, 0, 0); });
  for (int k : {bones::kShinL, bones::kShinR}) b.rotate(k, [](float) { return Vec3(14, 0, 0); });
  for (int f : {bones::kFootL, bones::kFootR}) b.rotate(f, [](float) { return Vec3(-8, 0, 0); });
  b.rotate(bones::kSpine, [](float ph) { return Vec3(16, 18.0f * std::sin(kTau * ph), 0); });
  b.rotate(bones::kChest, [](float ph) { return Vec3(10, 14.0f * std::sin(kTau * ph), 0); });
  b.rotate(bones::kNeck, [](float) { return Vec3(18, 0, 0); });
  b.rotate(bones::kHead, [](float ph) {
    float twitch = keyed(std::fmod(ph * 3, 1.0f), {{0, 0}, {0.08f, 1}, {0.5f, 1}, {0.58f, 0}});
    return Vec3(-24, 30.0f * std::sin(kTau * (ph + 0.08f)), 12.0f + 16.0f * twitch);
  });
  b.rotate(bones::kUpperArmL, [](float ph) { return Vec3(-22 + 6 * std::sin(kTau * ph * 2), 0, -10); });
  b.rotate(bones::kUpperArmR, [](float ph) { return Vec3(-22 - 6 * std::sin(kTau * ph * 2), 0, 10); });
  b.rotate(bones::kForeArmL, [](float) { return Vec3(-25, 0, 0); });
  b.rotate(bones::kForeArmR, [](float) { return Vec3(-25, 0, 0); });
  return b.build();
}

anim::BoneClipRef weeper_kill(const BodyShape& shape = weeper_shape()) {
  BodyLengths l = body_lengths(shape);
  // Rises with both arms over the head, then falls on the victim.
  BoneClipBuilder b("weeper_kill", 1.2f, false, 48);
  auto reach = [](float ph) { return keyed(ph, {{0, -20}, {0.35f, -165}, {0.55f, -55}, {1, -45}}); };
  auto lunge = [](float ph) { return keyed(ph, {{0, 10}, {0.35f, -8}, {0.55f, 42}, {1, 35}}); };
  b.move(bones::kHips, [=](float ph) {
    return Vec3(0, pelvis_height(l, -10, 25) + keyed(ph, {{0, 0}, {0.35f, 0.05f}, {0.55f, -0.1f}}),
                keyed(ph, {{0.3f, 0}, {0.55f, 0.35f}}));
  });
  for (int t : {bones::kThighL, bones::kThighR}) b.rotate(t, [](float) { return Vec3(-10, 0, 0); });
  for (int k : {bones::kShinL, bones::kShinR}) b.rotate(k, [](float) { return Vec3(25, 0, 0); });
  b.rotate(bones::kSpine, [=](float ph) { return Vec3(lunge(ph), 0, 0); });
  b.rotate(bones::kChest, [=](float ph) { return Vec3(lunge(ph) * 0.5f, 0, 0); });
  b.rotate(bones::kHead, [](float ph) { return Vec3(keyed(ph, {{0, -20}, {0.35f, -35}, {0.55f, 10}}), 0, 10); });
  b.rotate(bones::kUpperArmL, [=](float ph) { return Vec3(reach(ph), 0, -14); });
  b.rotate(bones::kUpperArmR, [=](float ph) { return Vec3(reach(ph), 0, 14); });
  b.rotate(bones::kForeArmL, [](float ph) { return Vec3(keyed(ph, {{0, -10}, {0.35f, -30}, {0.55f, -5}}), 0, 0); });
  b.rotate(bones::kForeArmR, [](float ph) { return Vec3(keyed(ph, {{0, -10}, {0.35f, -30}, {0.55f, -5}}), 0, 0); });
  return b.build();
}

anim::BoneClipRef weeper_death() {
  BodyShape s = weeper_shape();
  BodyLengths l = body_lengths(s);
  // Claws at its head, its knees give, and it falls on its face.
  BoneClipBuilder b("weeper_death", 2.2f, false, 66);
  auto knee = [](float ph) { return keyed(ph, {{0, 10}, {0.3f, 20}, {0.5f, 80}, {0.8f, 20}}); };
  auto thigh = [](float ph) { return keyed(ph, {{0, -4}, {0.5f, -50}, {0.8f, -10}}); };
  b.move(bones::kHips, [=](float ph) {
    float stand = pelvis_height(l, thigh(ph), knee(ph));
    float down = keyed(ph, {{0.45f, 0}, {0.8f, 1}});
    return Vec3(0, stand + (0.12f * s.height_m / 1.78f - stand) * down, 0.5f * down);
  });
  b.rotate(bones::kHips, [](float ph) { return Vec3(keyed(ph, {{0.45f, 0}, {0.8f, 86}}), 0, 0); });
  for (int t : {bones::kThighL, bones::kThighR}) b.rotate(t, [=](float ph) { return Vec3(thigh(ph), 0, 0); });
  for (int k : {bones::kShinL, bones::kShinR}) b.rotate(k, [=](float ph) { return Vec3(knee(ph), 0, 0); });
  b.rotate(bones::kSpine, [](float ph) {
    return Vec3(keyed(ph, {{0, 15}, {0.3f, -10}, {0.6f, 20}, {0.9f, 0}}), 0, 0);
  });
  b.rotate(bones::kHead, [](float ph) {
    return Vec3(keyed(ph, {{0, -20}, {0.3f, -45}, {0.8f, -10}}), keyed(ph, {{0.7f, 0}, {1, -70}}), 0);
  });
  b.rotate(bones::kUpperArmL, [](float ph) {
    return Vec3(keyed(ph, {{0, -10}, {0.25f, -150}, {0.6f, -120}, {0.85f, -170}}), 0, -20);
  });
  b.rotate(bones::kUpperArmR, [](float ph) {
    return Vec3(keyed(ph, {{0, -10}, {0.25f, -150}, {0.6f, -100}, {0.85f, -20}}), 0, 40);
  });
  b.rotate(bones::kForeArmL, [](float ph) { return Vec3(keyed(ph, {{0, -10}, {0.25f, -120}, {0.85f, -20}}), 0, 0); });
  b.rotate(bones::kForeArmR, [](float ph) { return Vec3(keyed(ph, {{0, -10}, {0.25f, -120}, {0.85f, -40}}), 0, 0); });
  return b.build();
}

}  // namespace

std::vector<anim::Motion> weeper_motions(const std::string& speed_parameter, float walk_speed, float chase_speed,
                                         const std::string& kill_state) {
  std::vector<anim::Motion> m;
  m.push_back({"Walk",
               speed_parameter,
               {{weeper_search(), 0.05f}, {weeper_walk(), walk_speed}, {weeper_chase(), chase_speed}},
               true,
               0.3f});
  m.push_back({kill_state, "", {{weeper_kill(), 0}}, false, 0.1f});
  m.push_back({"Dead", "", {{weeper_death(), 0}}, false, 0.15f});
  return m;
}

// ---- zombies ------------------------------------------------------------------------------------

CharacterLook zombie_look() {
  CharacterLook z;
  z.shape = {1.74f, 0.95f, 0.40f, 0.19f, 1.05f, 1.0f};
  z.skin_tone = {0.42f, 0.52f, 0.38f, 1};
  z.hair = {0.09f, 0.08f, 0.07f, 1};
  z.hair_style = 2;
  return z;
}

std::vector<anim::Motion> zombie_motions(float walk_speed, float run_speed) {
  BodyShape s = zombie_look().shape;
  // A shamble with the arms held out, and a lurch when it runs; its attack is a grab.
  auto shamble = gait("zombie_walk", s, 1.1f, 16, 30, 14, 0.02f, -80, 5, {14, 6, 6, -12, 14});
  auto lurch = gait("zombie_run", s, 1.1f, 34, 70, 18, 0.04f, -85, 12, {24, 8, 4, -18, 8});
  std::vector<anim::Motion> m;
  m.push_back({"Walk", "Speed", {{shamble, walk_speed}, {lurch, run_speed}}, false, 0.3f});
  m.push_back({"Attack", "", {{weeper_kill(s), 0}}, false, 0.1f});
  return m;
}

ZombieBody& add_zombie_body(World& world, GameObject& root, int layer) {
  root.add_component<anim::SkeletalAnimator>();
  std::vector<GameObject*> slots;
  for (const char* n : {"ZombieClothes", "ZombieSkin", "ZombieHair", "ZombieEyes", "ZombieTrousers", "ZombieShoes"}) {
    GameObject& o = world.create_object(n, &root);
    o.set_layer(layer);
    slots.push_back(&o);
  }
  HumanoidBody& body = add_humanoid_parts(root, slots, {0.2f, 0.19f, 0.22f, 1}, {0.17f, 0.15f, 0.13f, 1});
  // Built by the zombie's own component: its look and motions are not a player's.
  body.set_enabled(false);
  return root.add_component<ZombieBody>();
}

void ZombieBody::on_first_active() {
  auto* skel = game_object().get_component<anim::SkeletalAnimator>();
  auto* humanoid = game_object().get_component<HumanoidBody>();
  if (!skel || !humanoid) {
    world().log().error(logcat::anim, "ZombieBody on '" + game_object().name() + "': no body parts");
    return;
  }
  GeneratedBody body = generate_humanoid(zombie_look(), seed);
  skel->set_body(body.skeleton, zombie_motions(walk_speed, run_speed));
  skel->fallback_state = "Walk";
  CharacterLook look = zombie_look();
  for (std::size_t i = 0; i < humanoid->parts.size() && i < body.parts.size(); ++i) {
    SkinnedMeshRenderer* r = humanoid->parts[i].get();
    if (!r) continue;
    r->set_skin(body.parts[i]);
    if (i == static_cast<std::size_t>(HumanoidPart::Skin)) r->material.color = look.skin_tone;
    if (i == static_cast<std::size_t>(HumanoidPart::Hair)) r->material.color = look.hair;
    if (i == static_cast<std::size_t>(HumanoidPart::Eyes)) r->material.color = Vec4(0.5f, 0.45f, 0.2f, 1);
    if (i == static_cast<std::size_t>(HumanoidPart::Shoes)) r->material.color = Vec4(0.1f, 0.09f, 0.08f, 1);
  }
}

void ZombieBody::update() {
  auto* a = game_object().get_component<anim::Animator>();
  if (a && a->is_in_state("Walk")) a->speed = clamp(a->get_float("Speed") / walk_speed, 0.5f, 2.0f);
}

// ---- WeeperBody -----------------------------------------------------------------------------

namespace {
struct WeeperCache {
  std::map<std::uint32_t, std::shared_ptr<const WeeperBodyData>> bodies;
};
}  // namespace

void WeeperBody::on_first_active() {
  auto& cache = world().shared<WeeperCache>().bodies;
  auto it = cache.find(seed);
  if (it == cache.end()) it = cache.emplace(seed, std::make_shared<const WeeperBodyData>(generate_weeper(seed))).first;
  const WeeperBodyData& body = *it->second;
  auto* skel = game_object().get_component<anim::SkeletalAnimator>();
  if (!skel) {
    world().log().error(logcat::anim, "WeeperBody on '" + game_object().name() + "': no SkeletalAnimator");
    return;
  }
  skel->set_body(body.skeleton, weeper_motions(speed_parameter, walk_speed, chase_speed, kill_state));
  skel->fallback_state = "Walk";
  for (SkinnedMeshRenderer* r : game_object().get_components_in_children<SkinnedMeshRenderer>(true)) {
    int part = r->game_object().name() == "WeeperSkin" ? 0 : r->game_object().name() == "WeeperDark" ? 1 : 2;
    r->bones = skel->ref<anim::SkeletalAnimator>();
    r->set_skin(body.parts[static_cast<std::size_t>(part)]);
  }
}

void WeeperBody::update() {
  auto* a = game_object().get_component<anim::Animator>();
  if (!a) return;
  if (pace_steps && a->is_in_state("Walk")) a->speed = clamp(a->get_float(speed_parameter) / walk_speed, 0.6f, 2.2f);
  // The level monster's kill: its state machine freezes it; the body lunges meanwhile.
  if (auto* m = game_object().get_component<monster>()) {
    if (m->dead_for_good()) return;
    if (m->state == "kill" && !m->alive && !killing_) {
      killing_ = true;
      a->play(kill_state);
    } else if (killing_ && m->alive) {
      killing_ = false;
      a->play("Walk");
    }
  }
}

WeeperBody& add_weeper_body(World& world, GameObject& root, int layer) {
  auto& skel = root.add_component<anim::SkeletalAnimator>();
  const Vec4 colours[kWeeperParts] = {{0.46f, 0.47f, 0.43f, 1}, {0.01f, 0.01f, 0.01f, 1}, {0.10f, 0.09f, 0.085f, 1}};
  const char* names[kWeeperParts] = {"WeeperSkin", "WeeperDark", "WeeperRags"};
  for (int i = 0; i < kWeeperParts; ++i) {
    GameObject& o = world.create_object(names[i], &root);
    o.set_layer(layer);
    auto& r = o.add_component<SkinnedMeshRenderer>();
    r.material.color = colours[i];
    r.bones = skel.ref<anim::SkeletalAnimator>();
  }
  return root.add_component<WeeperBody>();
}

// ---- hiding ------------------------------------------------------------------------------------

void mark_hiding_avatars(World& world) {
  std::vector<BoundingBox> spots;
  for (Hiding_System* h : world.find_objects_of_type<Hiding_System>())
    for (Collider* c : h->game_object().get_components<Collider>())
      if (c->is_trigger()) spots.push_back(c->bounds());
  for (GameObject* a : world.find_all_with_tag(tags::kPlayer)) {
    auto* anim = a->get_component<anim::Animator>();
    if (!anim) continue;
    Vec3 p = a->transform().position() + Vec3(0, 0.5f, 0);
    bool inside = std::any_of(spots.begin(), spots.end(), [&](const BoundingBox& b) { return b.contains(p); });
    if (inside != anim->get_bool(body_params::kHide)) anim->set_bool(body_params::kHide, inside);
  }
}

}  // namespace hw::game
