#pragma once
// The engine's maths and call values to and from the room service's own types. Both
// variants list their kinds in the same order (bool, int, float, string, vector,
// quaternion), which the conversions rely on.
#include "engine/core/call_args.hpp"
#include "engine/core/math.hpp"
#include "net/value.hpp"

namespace hw::engine {

inline net::Vec3 to_net(const Vec3& v) { return {v.x, v.y, v.z}; }
inline net::Quat to_net(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 from_net(const net::Vec3& v) { return Vec3(v.x, v.y, v.z); }
inline Quat from_net(const net::Quat& q) { return quat_xyzw(q.x, q.y, q.z, q.w); }

net::Value to_net(const CallValue& v);
CallValue from_net(const net::Value& v);
net::Values to_net(const CallArgs& args);
CallArgs from_net(const net::Values& values);

}  // namespace hw::engine
