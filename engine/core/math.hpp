#pragma once
// The game-engine convention on GLM: left-handed, Y up, Z forward, X right. Euler angles
// are degrees applied Z, then X, then Y (so q = Ry * Rx * Rz). Quaternions are GLM's
// (w first in memory order of the constructor!): build them with quat_xyzw() so that
// the (x, y, z, w) order the design writes never gets mixed up.
//
// The rotation algebra itself is the ordinary one; handedness only changes how the axes
// are read (a positive turn about Y swings +Z towards +X; about X tips +Z down).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hw::engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace vec {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace vec

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat quat_xyzw(float x, float y, float z, float w) { return Quat(w, x, y, z); }
inline Quat quat_identity() { return Quat(1, 0, 0, 0); }

// Euler (degrees, Z then X then Y) to rotation, and back. euler_from_quat returns each
// angle in [0, 360); at the gimbal poles (pitch +-90) it puts all yaw into Y and Z = 0.
Quat quat_from_euler(const Vec3& euler_deg);
inline Quat quat_from_euler(float x, float y, float z) { return quat_from_euler(Vec3(x, y, z)); }
Vec3 euler_from_quat(const Quat& q);
Quat angle_axis(float angle_deg, const Vec3& axis);
// The rotation whose forward (+Z) points along `forward` and whose up is as close to
// `up` as possible. A zero forward gives identity.
Quat look_rotation(const Vec3& forward, const Vec3& up = vec::up);
// Shortest rotation taking direction `from` onto `to`.
Quat from_to_rotation(const Vec3& from, const Vec3& to);
float quat_angle_deg(const Quat& a, const Quat& b);
Quat quat_slerp(const Quat& a, const Quat& b, float t);  // t clamped to [0, 1]
Quat quat_lerp(const Quat& a, const Quat& b, float t);   // normalised, t clamped
Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees);

// Spherical interpolation of position vectors: the direction turns by angle, the length
// moves linearly. Opposite vectors (across the origin) turn about a perpendicular axis
// instead of collapsing through zero.
Vec3 vec_slerp(const Vec3& a, const Vec3& b, float t);
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta);
float angle_between_deg(const Vec3& a, const Vec3& b);
float signed_angle_deg(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 project_on_plane(const Vec3& v, const Vec3& normal);
Vec3 clamp_magnitude(const Vec3& v, float max_length);

float clamp(float v, float lo, float hi);
float clamp01(float v);
int clamp_int(int v, int lo, int hi);
float lerp(float a, float b, float t);  // t clamped
float lerp_unclamped(float a, float b, float t);
float inverse_lerp(float a, float b, float v);
float lerp_angle(float a_deg, float b_deg, float t);
float move_towards(float current, float target, float max_delta);
float move_towards_angle(float current_deg, float target_deg, float max_delta);
float repeat(float t, float length);
float ping_pong(float t, float length);
// Shortest signed difference from `current` to `target`, in (-180, 180].
float delta_angle(float current_deg, float target_deg);
float smooth_step(float from, float to, float t);
bool approximately(float a, float b);
float sign(float v);  // 1 for v >= 0, as the engine convention has it

// Critically damped smoothing (spring without overshoot). `velocity` carries state
// between calls. smooth_time <= 0 lands on the target at once with velocity 0.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt, float max_speed = 1e30f);
float smooth_damp_angle(float current_deg, float target_deg, float& velocity, float smooth_time, float dt,
                        float max_speed = 1e30f);
Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = 1e30f);

Mat4 trs_matrix(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace hw::engine
