#include "engine/anim/skeletal_animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::anim {

void SkeletalAnimator::set_body(SkeletonRef s, std::vector<Motion> m) {
  skeleton = std::move(s);
  motions = std::move(m);
  current_ = nullptr;
  current_state_.clear();
  reset_pose();
  evaluate(0);
}

void SkeletalAnimator::reset_pose() {
  bind_ = skeleton ? bind_pose(*skeleton) : Pose{};
  pose_ = bind_;
  from_ = bind_;
  fade_w_ = 1;
}

void SkeletalAnimator::on_first_active() {
  if (!animator) {
    if (auto* a = game_object().get_component<Animator>()) animator = a->ref<Animator>();
  }
  reset_pose();
  evaluate(0);
}

void SkeletalAnimator::late_update() { evaluate(world().time().delta_time()); }

const Motion* SkeletalAnimator::motion_for(const std::string& state) const {
  for (const Motion& m : motions)
    if (m.state == state) return &m;
  if (!fallback_state.empty())
    for (const Motion& m : motions)
      if (m.state == fallback_state) return &m;
  return nullptr;
}

void SkeletalAnimator::sample_motion(const Motion& m, float state_time_s, float clock_s, float parameter,
                                     Pose& out) const {
  out.local = bind_.local;
  if (m.points.empty()) return;
  std::size_t lo = 0, hi = 0;
  float t = 0;
  if (m.points.size() > 1 && !m.parameter.empty()) {
    if (parameter <= m.points.front().at) {
      lo = hi = 0;
    } else if (parameter >= m.points.back().at) {
      lo = hi = m.points.size() - 1;
    } else {
      hi = 1;
      while (hi + 1 < m.points.size() && m.points[hi].at < parameter) ++hi;
      lo = hi - 1;
      float span = m.points[hi].at - m.points[lo].at;
      t = span > 0 ? (parameter - m.points[lo].at) / span : 0;
    }
  }
  const float t_s = m.follow_state_time ? state_time_s : clock_s;
  const BoneClip* a = m.points[lo].clip.get();
  const BoneClip* b = m.points[hi].clip.get();
  if (a) a->sample(t_s, out);
  if (hi != lo && b && t > 0) {
    // The second clip samples over the bind pose too, then the two meet by the weight.
    scratch_b_.local = bind_.local;
    b->sample(t_s, scratch_b_);
    blend_poses(out, scratch_b_, t, out);
  }
}

void SkeletalAnimator::evaluate(float dt_s) {
  if (!skeleton) return;
  if (bind_.local.size() != skeleton->size()) reset_pose();
  Animator* a = animator.get();
  const std::string& state = a ? a->current_state() : fallback_state;
  float speed = a ? a->speed : 1.0f;
  if (!current_ || state != current_state_) {
    const Motion* next = motion_for(state);
    if (next != current_) {
      // The old motion's last pose fades out under the new one.
      pose_now();
      from_ = pose_;
      fade_w_ = next && next->fade_s > 0 ? 0.0f : 1.0f;
      clock_s_ = 0;
    }
    current_ = next;
    current_state_ = state;
  } else {
    clock_s_ += dt_s * speed;
  }
  if (current_ && fade_w_ < 1.0f)
    fade_w_ = std::min(1.0f, fade_w_ + (current_->fade_s > 0 ? dt_s / current_->fade_s : 1.0f));
  // What the pose is sampled from; sampling waits until someone reads the pose, so a
  // world nobody draws (a server's, a test's) pays only for the clocks.
  state_s_ = a ? a->state_time_s() : 0.0f;
  param_ = a && current_ && !current_->parameter.empty() ? a->get_float(current_->parameter) : 0.0f;
  dirty_ = true;
  ++version_;
}

void SkeletalAnimator::pose_now() const {
  if (!dirty_ || !skeleton) return;
  dirty_ = false;
  if (current_) {
    sample_motion(*current_, state_s_, clock_s_, param_, scratch_a_);
    if (fade_w_ < 1.0f) blend_poses(from_, scratch_a_, fade_w_, pose_);
    else pose_.local = scratch_a_.local;
  } else {
    pose_.local = bind_.local;
  }
  anim::model_transforms(*skeleton, pose_, model_);
  if (apply_follows()) anim::model_transforms(*skeleton, pose_, model_);
  anim::skin_matrices(*skeleton, model_, skin_);
}

bool SkeletalAnimator::apply_follows() const {
  bool changed = false;
  const int n = static_cast<int>(skeleton->size());
  for (const BoneFollow& f : follows) {
    if (f.weight <= 0 || f.upper < 0 || f.lower < 0 || f.end < 0 || f.upper >= n || f.lower >= n || f.end >= n)
      continue;
    Transform *root = f.root.get(), *mid = f.mid.get(), *tip = f.tip.get();
    if (!root || !mid || !tip) continue;
    // The points' directions in this object's space.
    glm::mat3 to_local = glm::inverse(glm::mat3(transform().local_to_world()));
    Vec3 d1 = to_local * (mid->position() - root->position());
    Vec3 d2 = to_local * (tip->position() - mid->position());
    if (glm::length(d1) < 1e-5f || glm::length(d2) < 1e-5f) continue;
    auto rotation_of = [](const Mat4& m) { return glm::normalize(glm::quat_cast(glm::mat3(m))); };
    auto bind_dir = [&](int from, int to) {
      return glm::normalize(Vec3(skeleton->bind_model(static_cast<std::size_t>(to))[3]) -
                            Vec3(skeleton->bind_model(static_cast<std::size_t>(from))[3]));
    };
    auto bind_rot = [&](int b) { return rotation_of(skeleton->bind_model(static_cast<std::size_t>(b))); };
    int parent = skeleton->bone(static_cast<std::size_t>(f.upper)).parent;
    Quat parent_rot = parent >= 0 ? rotation_of(model_[static_cast<std::size_t>(parent)]) : quat_identity();
    // The model rotation that turns the bone's bind direction onto the point's direction.
    Quat upper_model = from_to_rotation(bind_dir(f.upper, f.lower), glm::normalize(d1)) * bind_rot(f.upper);
    BoneTransform want = pose_.local[static_cast<std::size_t>(f.upper)];
    want.rotation = glm::inverse(parent_rot) * upper_model;
    pose_.local[static_cast<std::size_t>(f.upper)] =
        blend(pose_.local[static_cast<std::size_t>(f.upper)], want, f.weight);
    Quat upper_now = parent_rot * pose_.local[static_cast<std::size_t>(f.upper)].rotation;
    Quat lower_model = from_to_rotation(bind_dir(f.lower, f.end), glm::normalize(d2)) * bind_rot(f.lower);
    want = pose_.local[static_cast<std::size_t>(f.lower)];
    want.rotation = glm::inverse(upper_now) * lower_model;
    pose_.local[static_cast<std::size_t>(f.lower)] =
        blend(pose_.local[static_cast<std::size_t>(f.lower)], want, f.weight);
    changed = true;
  }
  return changed;
}

Vec3 SkeletalAnimator::bone_position(int bone) const {
  pose_now();
  if (bone < 0 || static_cast<std::size_t>(bone) >= model_.size()) return Vec3(0);
  return Vec3(model_[static_cast<std::size_t>(bone)][3]);
}

}  // namespace hw::engine::anim
