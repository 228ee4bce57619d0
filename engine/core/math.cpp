#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace hw::engine {

// The axis may have any length, since it is normalised here; one shorter than 1e-9 has no usable
// direction and gives identity.
Quat angle_axis(float angle_deg, const Vec3& axis) {
  float len = glm::length(axis);
  if (len < 1e-9f) return quat_identity();
  return glm::angleAxis(angle_deg * kDeg2Rad, axis / len);
}

Quat quat_from_euler(const Vec3& e) {
  return angle_axis(e.y, vec::up) * angle_axis(e.x, vec::right) * angle_axis(e.z, vec::forward);
}

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360.0f, so this second check brings it
  // back to 0 and keeps the range half-open.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 euler_from_quat(const Quat& qin) {
  Quat q = glm::normalize(qin);
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  auto at = [&](int row, int col) { return m[col][row]; };
  // With R = Ry * Rx * Rz, row 1, column 2 holds -sin(x). Rounding can push it slightly past 1,
  // where asin would give NaN, hence the clamp.
  float sx = -at(1, 2);
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    // Both entries carry the factor cos(x), which atan2 cancels. Near the poles that factor
    // approaches zero and the quotient loses its meaning, so the other branch takes over.
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal pole: yaw and roll turn about the same axis; keep it all in yaw.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    z = 0;
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  return Vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-9f) return quat_identity();
  Vec3 f = forward / len;
  // Up cross forward gives right: Y cross Z is +X. A zero `up` also yields a zero vector and takes
  // the fallback below.
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along `up`: any right axis will do; pick a stable one.
    r = glm::cross(std::fabs(f.x) < 0.9f ? vec::right : vec::forward, f);
    r = glm::cross(f, r);
    r = glm::cross(r, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  // The three columns must be orthonormal with r cross u equal to f, because quat_cast expects a
  // pure rotation without scale or mirroring.
  glm::mat3 m(r, u, f);  // columns: images of X, Y, Z
  return glm::normalize(glm::quat_cast(m));
}

Quat from_to_rotation(const Vec3& from, const Vec3& to) {
  Vec3 a = glm::normalize(from), b = glm::normalize(to);
  // Normalising a zero vector yields NaN, which is caught here before it can spread into the
  // result.
  if (!std::isfinite(a.x) || !std::isfinite(b.x)) return quat_identity();
  float d = glm::dot(a, b);
  if (d > 0.999999f) return quat_identity();
  if (d < -0.999999f) {
    // Opposite directions have a zero cross product, so a half turn is made about some
    // perpendicular axis; when `a` lies along X, up replaces right.
    Vec3 axis = glm::cross(vec::right, a);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(vec::up, a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  Vec3 axis = glm::normalize(glm::cross(a, b));
  return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), axis);
}

float quat_angle_deg(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the absolute dot product measures the shorter way and the
  // result stays within 0 to 180 degrees.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

Quat quat_slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Quat quat_lerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(
      Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees) {
  float angle = quat_angle_deg(from, to);
  if (angle <= 1e-6f) return to;
  // The step is a fraction of the remaining angle: 90 degrees apart with a limit of 30 gives t =
  // 1/3, and the cap at 1 stops it at `to`.
  return glm::normalize(glm::slerp(from, to, std::min(1.0f, max_degrees / angle)));
}

Vec3 vec_slerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return a + (b - a) * t;
  Vec3 da = a / la, db = b / lb;
  float d = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
  float theta = std::acos(d);
  float len = la + (lb - la) * t;
  if (theta < 1e-5f) return glm::normalize(da + (db - da) * t) * len;
  Vec3 axis;
  if (d < -0.99999f) {
    axis = glm::cross(da, vec::up);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(da, vec::right);
  } else {
    axis = glm::cross(da, db);
    // acos rounds a dot product of 0.99999994 to a few 1e-4 radians while the cross product
    // of the two (near) equal directions is zero: no axis to turn about, so move straight.
    if (glm::length(axis) < 1e-6f) return glm::normalize(da + (db - da) * t) * len;
  }
  axis = glm::normalize(axis);
  Vec3 dir = glm::angleAxis(theta * t, axis) * da;
  return dir * len;
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta) {
  Vec3 d = target - current;
  float dist = glm::length(d);
  if (dist <= max_delta || dist < 1e-9f) return target;
  return current + d / dist * max_delta;
}

float angle_between_deg(const Vec3& a, const Vec3& b) {
  float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float signed_angle_deg(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float u = angle_between_deg(from, to);
  float s = glm::dot(axis, glm::cross(from, to)) < 0 ? -1.0f : 1.0f;
  return u * s;
}

Vec3 project_on_plane(const Vec3& v, const Vec3& n) {
  float nn = glm::dot(n, n);
  if (nn < 1e-15f) return v;
  // Dividing by the squared length lets n have any non-zero length: v = (1,3,0) with n = (0,2,0)
  // subtracts n * 6/4 and leaves (1,0,0).
  return v - n * (glm::dot(v, n) / nn);
}

Vec3 clamp_magnitude(const Vec3& v, float max_length) {
  float l = glm::length(v);
  return l > max_length && l > 0 ? v / l * max_length : v;
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
int clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverse_lerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
float ping_pong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
float delta_angle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }
float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + sign(target - current) * max_delta;
}
float move_towards_angle(float current, float target, float max_delta) {
  float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  return move_towards(current, current + d, max_delta);
}
float smooth_step(float from, float to, float t) {
  t = clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}
bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt, float max_speed) {
  if (smooth_time <= 0.0f) {
    velocity = 0.0f;
    return target;
  }
  if (dt <= 0.0f) return current;
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original_to = target;
  float max_change = max_speed * smooth_time;
  change = clamp(change, -max_change, max_change);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot: a spring step past the target lands on it.
  if ((original_to - current > 0.0f) == (output > original_to)) {
    output = original_to;
    velocity = (output - original_to) / dt;
  }
  return output;
}

float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float dt, float max_speed) {
  target = current + delta_angle(current, target);
  return smooth_damp(current, target, velocity, smooth_time, dt, max_speed);
}

Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed) {
  if (smooth_time <= 0.0f) {
    velocity = vec::zero;
    return target;
  }
  if (dt <= 0.0f) return current;
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 original_to = target;
  change = clamp_magnitude(change, max_speed * smooth_time);
  Vec3 t2 = current - change;
  Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  Vec3 output = t2 + (change + temp) * exp;
  if (glm::dot(original_to - current, output - original_to) > 0) {
    output = original_to;
    velocity = (output - original_to) / dt;
  }
  return output;
}

Mat4 trs_matrix(const Vec3& p, const Quat& r, const Vec3& s) {
  Mat4 m = glm::mat4_cast(r);
  // Scaling the columns, not the rows, applies scale along the object's own axes before the
  // rotation.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(p, 1.0f);
  return m;
}

}  // namespace hw::engine
