#pragma once
// The boundary between engine math and Bullet (internal to engine/physics).
//
// The engine reads its axes left-handed (X right, Y up, Z forward) and Bullet documents
// itself as right-handed, but neither library's arithmetic depends on handedness: both
// use the same cross product, the same quaternion product and the same rotation of a
// vector by a quaternion. Handedness only names the directions. Mirroring Z at the
// boundary would be an equally consistent change of coordinates that changes no result,
// so vectors and quaternions pass through unchanged; a positive angular velocity about
// +Y turns +Z towards +X on both sides, as tests check. What does depend on the reading
// is triangle winding, and Bullet's triangle meshes collide on both faces.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"

namespace hw::engine::physics_detail {

inline btVector3 to_bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 from_bt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion to_bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat from_bt(const btQuaternion& q) { return quat_xyzw(q.x(), q.y(), q.z(), q.w()); }
inline btTransform to_bt(const Vec3& p, const Quat& q) { return btTransform(to_bt(q), to_bt(p)); }

}  // namespace hw::engine::physics_detail
