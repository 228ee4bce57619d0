#include "game/avatar/humanoid_clips.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace hw::game {

namespace clip_math {

float wave(float phase, float at) { return std::cos(kTau * (phase - at)); }
float positive(float x) { return x > 0 ? x : 0; }

float keyed(float phase, std::initializer_list<std::pair<float, float>> keys) {
  const std::pair<float, float>* prev = nullptr;
  for (const auto& k : keys) {
    if (phase <= k.first) {
      if (!prev) return k.second;
      float span = k.first - prev->first;
      float t = span > 0 ? (phase - prev->first) / span : 1;
      t = t * t * (3 - 2 * t);
      return prev->second + (k.second - prev->second) * t;
    }
    prev = &k;
  }
  return prev ? prev->second : 0.0f;
}

}  // namespace clip_math

using namespace engine;
using namespace clip_math;
using anim::BoneClipBuilder;

namespace {

constexpr int kSamples = 30;

struct Gait {
  float thigh_swing, thigh_bias, knee_swing, knee_stance, arm_swing, elbow, elbow_swing, bob, lean, arm_out;
};

// One locomotion cycle: legs in opposition, arms against the legs, pelvis bobbing and
// turning with the forward leg, the trunk leaning by the gait's lean.
anim::BoneClipRef locomotion(const char* name, const BodyShape& s, const Gait& g) {
  BodyLengths l = body_lengths(s);
  const float hips_y = pelvis_height(l, 0, 0);
  BoneClipBuilder b(name, 1.0f, true, kSamples);
  struct Side {
    int thigh, shin, foot, upper, fore;
    float down;  // the phase this foot lands
    float out;   // sign of rolling the arm away from the body
  };
  Side sides[2] = {
      {bones::kThighL, bones::kShinL, bones::kFootL, bones::kUpperArmL, bones::kForeArmL, kLeftFootDown, -1},
      {bones::kThighR, bones::kShinR, bones::kFootR, bones::kUpperArmR, bones::kForeArmR, kRightFootDown, 1}};
  for (const Side& sd : sides) {
    auto thigh = [=](float ph) { return -g.thigh_swing * wave(ph, sd.down) - g.thigh_bias; };
    // The knee folds while the leg swings through (centred half a step before the landing).
    auto knee = [=](float ph) {
      float w = positive(wave(ph, sd.down - 0.25f));
      return g.knee_stance + g.knee_swing * w * w;
    };
    b.rotate(sd.thigh, [=](float ph) { return Vec3(thigh(ph), 0, 0); });
    b.rotate(sd.shin, [=](float ph) { return Vec3(knee(ph), 0, 0); });
    b.rotate(sd.foot, [=](float ph) { return Vec3(-(thigh(ph) + knee(ph)) * 0.6f, 0, 0); });
    // The arm swings with the other leg.
    auto swing = [=](float ph) { return wave(ph, sd.down + 0.5f); };
    b.rotate(sd.upper, [=](float ph) { return Vec3(-g.arm_swing * swing(ph) + 3.0f, 0, sd.out * g.arm_out); });
    b.rotate(sd.fore, [=](float ph) { return Vec3(-(g.elbow + g.elbow_swing * (1 + swing(ph)) * 0.5f), 0, 0); });
  }
  b.move(bones::kHips, [=](float ph) {
    return Vec3(-0.012f * std::sin(kTau * (ph - kLeftFootDown)),
                hips_y - g.bob * wave(ph * 2.0f, kLeftFootDown * 2.0f) - g.bob, 0);
  });
  b.rotate(bones::kHips, [=](float ph) { return Vec3(g.lean * 0.3f, 6.0f * wave(ph, kLeftFootDown), 0); });
  b.rotate(bones::kSpine, [=](float ph) { return Vec3(g.lean * 0.4f, -4.0f * wave(ph, kLeftFootDown), 0); });
  b.rotate(bones::kChest, [=](float ph) { return Vec3(g.lean * 0.3f, -6.0f * wave(ph, kLeftFootDown), 0); });
  b.rotate(bones::kHead,
           [=](float ph) { return Vec3(-g.lean * 0.8f + 1.5f * wave(ph * 2, 0), 2.0f * wave(ph, kLeftFootDown), 0); });
  return b.build();
}

}  // namespace

anim::BoneClipRef humanoid_walk(const BodyShape& s) {
  return locomotion("walk", s, {24, 2, 55, 6, 18, 12, 10, 0.018f, 4, 5});
}

anim::BoneClipRef humanoid_run(const BodyShape& s) {
  return locomotion("run", s, {42, 10, 95, 22, 34, 78, 18, 0.04f, 14, 9});
}

anim::BoneClipRef humanoid_idle(const BodyShape& s) {
  BodyLengths l = body_lengths(s);
  const float hips_y = pelvis_height(l, 0, 0);
  // Four seconds: two breaths, a shift of weight and a look round.
  BoneClipBuilder b("idle", 4.0f, true, 60);
  b.move(bones::kHips, [=](float ph) { return Vec3(0.012f * std::sin(kTau * ph), hips_y - 0.004f, 0); });
  b.rotate(bones::kHips, [=](float ph) { return Vec3(0, 0, 1.5f * std::sin(kTau * ph)); });
  b.rotate(bones::kSpine, [=](float ph) { return Vec3(1.0f, 0, -1.2f * std::sin(kTau * ph)); });
  b.rotate(bones::kChest, [=](float ph) { return Vec3(-1.5f * std::sin(kTau * ph * 2), 0, 0); });
  b.rotate(bones::kHead,
           [=](float ph) { return Vec3(2.0f * std::sin(kTau * ph * 2 + 1), 12.0f * std::sin(kTau * ph), 0); });
  b.rotate(bones::kUpperArmL, [=](float ph) { return Vec3(2.0f, 0, -5.0f - 1.0f * std::sin(kTau * ph * 2)); });
  b.rotate(bones::kUpperArmR, [=](float ph) { return Vec3(2.0f, 0, 5.0f + 1.0f * std::sin(kTau * ph * 2)); });
  b.rotate(bones::kForeArmL, [=](float) { return Vec3(-10.0f, 0, 0); });
  b.rotate(bones::kForeArmR, [=](float) { return Vec3(-10.0f, 0, 0); });
  b.rotate(bones::kThighL, [=](float ph) { return Vec3(-2.0f, 0, -1.5f * std::sin(kTau * ph)); });
  b.rotate(bones::kThighR, [=](float ph) { return Vec3(-2.0f, 0, -1.5f * std::sin(kTau * ph)); });
  b.rotate(bones::kShinL, [=](float) { return Vec3(4.0f, 0, 0); });
  b.rotate(bones::kShinR, [=](float) { return Vec3(4.0f, 0, 0); });
  b.rotate(bones::kFootL, [=](float) { return Vec3(-2.0f, 0, 0); });
  b.rotate(bones::kFootR, [=](float) { return Vec3(-2.0f, 0, 0); });
  return b.build();
}

anim::BoneClipRef humanoid_jump(const BodyShape& s) {
  BodyLengths l = body_lengths(s);
  // The jump state lasts 0.8 s and pushes off at 0.1 s: crouch, spring, tuck, land.
  BoneClipBuilder b("jump", 0.8f, false, 40);
  auto thigh = [](float ph) {
    return keyed(ph, {{0, 0}, {0.12f, -40}, {0.2f, -8}, {0.45f, -45}, {0.75f, -38}, {1, 0}});
  };
  auto knee = [](float ph) { return keyed(ph, {{0, 0}, {0.12f, 70}, {0.2f, 10}, {0.45f, 60}, {0.75f, 65}, {1, 0}}); };
  for (int t : {bones::kThighL, bones::kThighR}) b.rotate(t, [=](float ph) { return Vec3(thigh(ph), 0, 0); });
  for (int k : {bones::kShinL, bones::kShinR}) b.rotate(k, [=](float ph) { return Vec3(knee(ph), 0, 0); });
  for (int f : {bones::kFootL, bones::kFootR})
    b.rotate(f, [=](float ph) { return Vec3(-(thigh(ph) + knee(ph)) * 0.8f, 0, 0); });
  b.move(bones::kHips, [=](float ph) {
    float air = keyed(ph, {{0.15f, 0}, {0.3f, 0.25f}, {0.55f, 0.22f}, {0.72f, 0}});
    return Vec3(0, pelvis_height(l, thigh(ph), knee(ph)) + air, 0);
  });
  b.rotate(bones::kSpine, [](float ph) {
    return Vec3(keyed(ph, {{0, 0}, {0.12f, 25}, {0.25f, 0}, {0.7f, 18}, {1, 0}}), 0, 0);
  });
  for (auto [u, f, out] : {std::tuple{bones::kUpperArmL, bones::kForeArmL, -1.0f},
                           std::tuple{bones::kUpperArmR, bones::kForeArmR, 1.0f}}) {
    b.rotate(u, [=](float ph) {
      return Vec3(keyed(ph, {{0, 0}, {0.12f, 35}, {0.3f, -150}, {0.6f, -80}, {0.8f, -30}, {1, 0}}), 0, out * 12.0f);
    });
    b.rotate(f, [](float ph) { return Vec3(keyed(ph, {{0, -10}, {0.3f, -20}, {0.7f, -40}, {1, -10}}), 0, 0); });
  }
  return b.build();
}

anim::BoneClipRef humanoid_turn(const BodyShape& s, float dir) {
  BodyLengths l = body_lengths(s);
  // Stepping round on the spot, one foot and then the other, looking into the turn.
  BoneClipBuilder b(dir < 0 ? "turn_left" : "turn_right", 1.0f, true, kSamples);
  auto lift = [](float ph, float at) {
    float w = positive(wave(ph, at));
    return w * w;
  };
  b.rotate(bones::kThighL,
           [=](float ph) { return Vec3(-30.0f * lift(ph, kLeftFootDown - 0.25f), dir * 8.0f * lift(ph, 0), 0); });
  b.rotate(bones::kThighR,
           [=](float ph) { return Vec3(-30.0f * lift(ph, kRightFootDown - 0.25f), dir * 8.0f * lift(ph, 0.5f), 0); });
  b.rotate(bones::kShinL, [=](float ph) { return Vec3(55.0f * lift(ph, kLeftFootDown - 0.25f) + 3, 0, 0); });
  b.rotate(bones::kShinR, [=](float ph) { return Vec3(55.0f * lift(ph, kRightFootDown - 0.25f) + 3, 0, 0); });
  b.move(bones::kHips, [=](float ph) { return Vec3(0, pelvis_height(l, 0, 0) - 0.012f - 0.01f * wave(ph * 2, 0), 0); });
  b.rotate(bones::kHips, [=](float ph) { return Vec3(0, dir * (6.0f + 6.0f * wave(ph * 2, 0)), 0); });
  b.rotate(bones::kChest, [=](float) { return Vec3(2, dir * 8.0f, -dir * 3.0f); });
  b.rotate(bones::kHead, [=](float) { return Vec3(0, dir * 22.0f, 0); });
  b.rotate(bones::kUpperArmL, [=](float ph) { return Vec3(-10.0f * wave(ph, 0.75f), 0, -8); });
  b.rotate(bones::kUpperArmR, [=](float ph) { return Vec3(-10.0f * wave(ph, 0.25f), 0, 8); });
  b.rotate(bones::kForeArmL, [](float) { return Vec3(-20, 0, 0); });
  b.rotate(bones::kForeArmR, [](float) { return Vec3(-20, 0, 0); });
  return b.build();
}

anim::BoneClipRef humanoid_hide(const BodyShape& s) {
  BodyLengths l = body_lengths(s);
  // Crouched small, arms round the knees, head down, breathing fast.
  BoneClipBuilder b("hide", 2.0f, true, 40);
  const float th = -100, kn = 130;
  b.move(bones::kHips, [=](float ph) {
    return Vec3(0, pelvis_height(l, th, kn) + 0.004f * std::sin(kTau * ph * 3), -0.12f * s.height_m / 1.78f);
  });
  b.rotate(bones::kHips, [](float) { return Vec3(12, 0, 0); });
  for (int t : {bones::kThighL, bones::kThighR}) b.rotate(t, [=](float) { return Vec3(th - 12, 0, 0); });
  for (int k : {bones::kShinL, bones::kShinR}) b.rotate(k, [=](float) { return Vec3(kn, 0, 0); });
  for (int f : {bones::kFootL, bones::kFootR}) b.rotate(f, [=](float) { return Vec3(-(th + kn), 0, 0); });
  b.rotate(bones::kSpine, [](float ph) { return Vec3(30 + 1.5f * std::sin(kTau * ph * 3), 0, 0); });
  b.rotate(bones::kChest, [](float ph) { return Vec3(15 + 1.5f * std::sin(kTau * ph * 3), 0, 0); });
  b.rotate(bones::kHead, [](float ph) { return Vec3(25, 10.0f * std::sin(kTau * ph), 0); });
  b.rotate(bones::kUpperArmL, [](float) { return Vec3(-55, 0, -12); });
  b.rotate(bones::kUpperArmR, [](float) { return Vec3(-55, 0, 12); });
  b.rotate(bones::kForeArmL, [](float) { return Vec3(-65, 25, 0); });
  b.rotate(bones::kForeArmR, [](float) { return Vec3(-65, -25, 0); });
  return b.build();
}

anim::BoneClipRef humanoid_die(const BodyShape& s) {
  BodyLengths l = body_lengths(s);
  // The knees go, then the body falls back and lies still.
  BoneClipBuilder b("die", 1.8f, false, 54);
  auto knee = [](float ph) { return keyed(ph, {{0, 0}, {0.15f, 70}, {0.45f, 40}, {0.7f, 10}}); };
  auto thigh = [](float ph) { return keyed(ph, {{0, 0}, {0.15f, -35}, {0.45f, -20}, {0.7f, -5}}); };
  auto fall = [](float ph) { return keyed(ph, {{0.12f, 0}, {0.55f, -88}}); };
  b.move(bones::kHips, [=](float ph) {
    float standing = pelvis_height(l, thigh(ph), knee(ph));
    float y = standing + (0.14f * s.height_m / 1.78f - standing) * keyed(ph, {{0.1f, 0}, {0.55f, 1}});
    return Vec3(0, y, -0.25f * keyed(ph, {{0.1f, 0}, {0.55f, 1}}));
  });
  b.rotate(bones::kHips, [=](float ph) {
    return Vec3(fall(ph) + 3.0f * keyed(ph, {{0.55f, 0}, {0.62f, 1}, {0.7f, 0}}), 0, 0);
  });
  for (int t : {bones::kThighL, bones::kThighR}) b.rotate(t, [=](float ph) { return Vec3(thigh(ph), 0, 0); });
  for (int k : {bones::kShinL, bones::kShinR}) b.rotate(k, [=](float ph) { return Vec3(knee(ph), 0, 0); });
  b.rotate(bones::kSpine, [](float ph) { return Vec3(keyed(ph, {{0, 0}, {0.15f, 15}, {0.5f, -5}}), 0, 0); });
  b.rotate(bones::kHead, [](float ph) {
    return Vec3(keyed(ph, {{0, 0}, {0.2f, 20}, {0.6f, -15}}), keyed(ph, {{0.5f, 0}, {0.8f, 35}}), 0);
  });
  b.rotate(bones::kUpperArmL, [](float ph) {
    return Vec3(keyed(ph, {{0, 0}, {0.3f, -60}, {0.6f, -20}}), 0, keyed(ph, {{0, -5}, {0.6f, -65}}));
  });
  b.rotate(bones::kUpperArmR, [](float ph) {
    return Vec3(keyed(ph, {{0, 0}, {0.3f, -50}, {0.6f, -30}}), 0, keyed(ph, {{0, 5}, {0.6f, 80}}));
  });
  b.rotate(bones::kForeArmL, [](float ph) { return Vec3(keyed(ph, {{0, -10}, {0.6f, -30}}), 0, 0); });
  b.rotate(bones::kForeArmR, [](float ph) { return Vec3(keyed(ph, {{0, -10}, {0.6f, -15}}), 0, 0); });
  return b.build();
}

std::vector<anim::Motion> humanoid_motions(const BodyShape& s) {
  std::vector<anim::Motion> m;
  m.push_back({"Idle", "", {{humanoid_idle(s), 0}}, false, 0.25f});
  m.push_back(
      {"Walk", "groundSpeed", {{humanoid_walk(s), kWalkClipSpeed}, {humanoid_run(s), kRunClipSpeed}}, true, 0.2f});
  m.push_back({"Jump", "", {{humanoid_jump(s), 0}}, true, 0.08f});
  m.push_back({"Turn", "turnAngle", {{humanoid_turn(s, -1), -10}, {humanoid_turn(s, 1), 10}}, true, 0.2f});
  m.push_back({"Hide", "", {{humanoid_hide(s), 0}}, false, 0.3f});
  m.push_back({"Die", "", {{humanoid_die(s), 0}}, false, 0.1f});
  return m;
}

}  // namespace hw::game
