#pragma once
// Colliders: the shapes of an object for contacts, triggers and casts. A collider under
// a rigid body (on its object or a child without its own body) moves with that body;
// any other collider is static level geometry that follows its transform when code
// moves it. Shape fields are read when the collider is registered; after changing one
// at run time call refresh().
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/physics/physics_types.hpp"

namespace hw::engine {

class Rigidbody;
class PhysicsWorld;

// Indexed triangles for mesh colliders, shared between colliders (level meshes are large).
struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::size_t triangle_count() const { return indices.size() / 3; }
};

enum class ColliderShape { Box, Sphere, Capsule, ConvexMesh, TriangleMesh, Character };

class Collider : public Component {
 public:
  Vec3 center{0, 0, 0};  // offset in the object's frame

  bool is_trigger() const { return trigger_; }
  void set_trigger(bool on);
  // The rigid body this collider moves with (its own object's or the nearest parent's).
  Rigidbody* attached_rigidbody() const;
  // World-space box around the shape; zero-size at the object when not registered.
  BoundingBox bounds() const;
  // Re-reads the shape fields (sizes, mesh, center).
  void refresh();
  virtual ColliderShape shape() const = 0;

 protected:
  void on_enabled() override;
  void on_disabled() override;
  bool trigger_ = false;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
};

// Upright along the object's Y axis; height includes both caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
};

// convex = true: the hull of the vertices (usable on moving bodies). convex = false: the
// triangles themselves, for static level geometry; on a moving body it falls back to
// the hull, with a logged warning.
class MeshCollider : public Collider {
 public:
  std::shared_ptr<const TriangleMesh> mesh;
  bool convex = false;
  ColliderShape shape() const override { return convex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh; }
};

}  // namespace hw::engine
