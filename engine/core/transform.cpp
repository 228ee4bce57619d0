#include "engine/core/transform.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"

namespace hw::engine {

Vec3 Transform::position() const { return parent_ ? parent_->transform_point(local_position_) : local_position_; }

Quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

Vec3 Transform::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_; }

void Transform::set_position(const Vec3& p) { local_position_ = parent_ ? parent_->inverse_transform_point(p) : p; }

void Transform::set_rotation(const Quat& q) {
  local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
}

Mat4 Transform::local_to_world() const {
  Mat4 local = trs_matrix(local_position_, local_rotation_, local_scale_);
  return parent_ ? parent_->local_to_world() * local : local;
}

Vec3 Transform::transform_point(const Vec3& p) const {
  // Scale, then rotate, then move: with scale 2, no rotation and position (1,0,0), the point
  // (3,0,0) becomes (7,0,0) in the parent's frame.
  Vec3 local = local_rotation_ * (local_scale_ * p) + local_position_;
  return parent_ ? parent_->transform_point(local) : local;
}

Vec3 Transform::inverse_transform_point(const Vec3& p) const {
  Vec3 in_parent = parent_ ? parent_->inverse_transform_point(p) : p;
  Vec3 v = glm::inverse(local_rotation_) * (in_parent - local_position_);
  // An axis scaled to zero has no inverse; it gives 0 rather than an infinity or NaN that
  // set_position() would store.
  auto safe_div = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
  return Vec3(safe_div(v.x, local_scale_.x), safe_div(v.y, local_scale_.y), safe_div(v.z, local_scale_.z));
}

Vec3 Transform::transform_vector(const Vec3& v) const {
  Vec3 local = local_rotation_ * (local_scale_ * v);
  return parent_ ? parent_->transform_vector(local) : local;
}

Vec3 Transform::inverse_transform_vector(const Vec3& v) const {
  Vec3 in_parent = parent_ ? parent_->inverse_transform_vector(v) : v;
  Vec3 r = glm::inverse(local_rotation_) * in_parent;
  auto safe_div = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
  return Vec3(safe_div(r.x, local_scale_.x), safe_div(r.y, local_scale_.y), safe_div(r.z, local_scale_.z));
}

bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::detach_from_parent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

bool Transform::set_parent(Transform* parent, bool world_position_stays) {
  if (parent == parent_) return true;
  // is_child_of() also counts the object itself, so this refuses self-parenting as well as longer
  // loops, on which the recursive getters would never end.
  if (parent && parent->is_child_of(*this)) return false;
  // World values are read before detaching, since they depend on the old parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  detach_from_parent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (world_position_stays) {
    set_position(wp);
    set_rotation(wr);
    // World scale 2 under a parent of scale 4 gives a local scale of 0.5.
    Vec3 ps = parent_ ? parent_->lossy_scale() : vec::one;
    auto safe_div = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
    local_scale_ = Vec3(safe_div(ws.x, ps.x), safe_div(ws.y, ps.y), safe_div(ws.z, ps.z));
  }
  owner_->refresh_active_in_hierarchy(true);
  return true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    // Siblings may share a name: for "a/b", an "a" without a "b" is passed over and the next "a"
    // is tried.
    if (c->owner_->name() == head) {
      if (slash == std::string_view::npos) return c;
      if (Transform* deeper = c->find(path.substr(slash + 1))) return deeper;
    }
  }
  return nullptr;
}

int Transform::sibling_index() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::set_as_last_sibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.push_back(this);
}

void Transform::set_as_first_sibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.insert(sib.begin(), this);
}

void Transform::translate(const Vec3& d, Space space) {
  if (space == Space::World) set_position(position() + d);
  else set_position(position() + transform_direction(d));
}

void Transform::rotate(const Vec3& euler, Space space) {
  Quat q = quat_from_euler(euler);
  if (space == Space::Self) local_rotation_ = glm::normalize(local_rotation_ * q);
  else set_rotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float angle, Space space) {
  if (space == Space::Self) set_rotation(rotation() * angle_axis(angle, axis));
  else set_rotation(angle_axis(angle, axis) * rotation());
}

void Transform::rotate_around(const Vec3& point, const Vec3& axis, float angle) {
  Quat q = angle_axis(angle, axis);
  Vec3 p = position();
  // Turns the offset from the pivot: (1,0,0) about the origin, 180 degrees round y, lands at
  // (-1,0,0).
  set_position(point + q * (p - point));
  set_rotation(q * rotation());
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
  Vec3 d = target - position();
  // A target at this very position gives no direction, so the rotation is kept.
  if (glm::length(d) < 1e-9f) return;
  set_rotation(look_rotation(d, world_up));
}

}  // namespace hw::engine
