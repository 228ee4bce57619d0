#pragma once
// Position, rotation and scale of one object, relative to its parent. World values are
// computed from the parent chain on demand (the hierarchies here are shallow).
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& game_object() const { return *owner_; }

  // Local pose.
  const Vec3& local_position() const { return local_position_; }
  const Quat& local_rotation() const { return local_rotation_; }
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_position(const Vec3& p) { local_position_ = p; }
  void set_local_rotation(const Quat& q) { local_rotation_ = glm::normalize(q); }
  void set_local_scale(const Vec3& s) { local_scale_ = s; }
  Vec3 local_euler_angles() const { return euler_from_quat(local_rotation_); }
  void set_local_euler_angles(const Vec3& e) { local_rotation_ = quat_from_euler(e); }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossy_scale() const;
  void set_position(const Vec3& p);
  void set_rotation(const Quat& q);
  void set_position_and_rotation(const Vec3& p, const Quat& q) {
    set_position(p);
    set_rotation(q);
  }
  Vec3 euler_angles() const { return euler_from_quat(rotation()); }
  void set_euler_angles(const Vec3& e) { set_rotation(quat_from_euler(e)); }

  Vec3 forward() const { return rotation() * vec::forward; }
  Vec3 right() const { return rotation() * vec::right; }
  Vec3 up() const { return rotation() * vec::up; }
  void set_forward(const Vec3& f) { set_rotation(look_rotation(f)); }

  // Hierarchy. Re-parenting keeps the world pose unless told otherwise; a parent of
  // nullptr makes a root. A parent that is this object or one of its descendants is
  // refused (returns false).
  Transform* parent() const { return parent_; }
  bool set_parent(Transform* parent, bool world_position_stays = true);
  Transform& root();
  std::size_t child_count() const { return children_.size(); }
  Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // A child by name, or a path of names separated by '/'. Sees inactive children too.
  Transform* find(std::string_view path) const;
  bool is_child_of(const Transform& other) const;
  int sibling_index() const;
  void set_as_last_sibling();
  void set_as_first_sibling();

  // Conversions between this object's frame and the world.
  Vec3 transform_point(const Vec3& p) const;
  Vec3 inverse_transform_point(const Vec3& p) const;
  Vec3 transform_direction(const Vec3& d) const { return rotation() * d; }
  Vec3 inverse_transform_direction(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 transform_vector(const Vec3& v) const;
  Vec3 inverse_transform_vector(const Vec3& v) const;
  Mat4 local_to_world() const;
  Mat4 world_to_local() const { return glm::inverse(local_to_world()); }

  // Motion.
  void translate(const Vec3& delta, Space space = Space::Self);
  void rotate(const Vec3& euler_deg, Space space = Space::Self);
  void rotate(const Vec3& axis, float angle_deg, Space space = Space::Self);
  void rotate_around(const Vec3& point, const Vec3& axis, float angle_deg);
  void look_at(const Vec3& target, const Vec3& world_up = vec::up);
  void look_at(const Transform& target, const Vec3& world_up = vec::up) { look_at(target.position(), world_up); }

 private:
  friend class GameObject;
  friend class World;
  void detach_from_parent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 local_position_{0, 0, 0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1, 1, 1};
};

}  // namespace hw::engine
