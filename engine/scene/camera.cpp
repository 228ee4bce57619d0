#include "engine/scene/camera.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine {

Camera* Camera::main(World& world) {
  for (GameObject* o : world.find_all_with_tag(kMainCameraTag))
    for (Camera* c : o->get_components<Camera>())
      if (c->enabled()) return c;
  return nullptr;
}

float Camera::pixel_width() const { return static_cast<float>(world().app().screen_width) * rect.width; }
float Camera::pixel_height() const { return static_cast<float>(world().app().screen_height) * rect.height; }
float Camera::aspect() const {
  float h = pixel_height();
  return h > 0 ? pixel_width() / h : 1.0f;
}

Ray Camera::screen_point_to_ray(const Vec3& p) const {
  const Application& app = world().app();
  float w = pixel_width(), h = pixel_height();
  // On a 1920 wide screen with rect.x and width 0.5, pixel 1440 gives (1440 - 960) / 960 = 0.5,
  // the middle.
  float vx = w > 0 ? (p.x - rect.x * static_cast<float>(app.screen_width)) / w : 0.5f;
  float vy = h > 0 ? (p.y - rect.y * static_cast<float>(app.screen_height)) / h : 0.5f;
  return viewport_point_to_ray({vx, vy, p.z});
}

Ray Camera::viewport_point_to_ray(const Vec3& v) const {
  float tan_half = std::tan(field_of_view * 0.5f * kDeg2Rad);
  // Camera space: +X right, +Y up, +Z forward. A point one unit ahead under the pixel.
  Vec3 local((v.x * 2 - 1) * tan_half * aspect(), (v.y * 2 - 1) * tan_half, 1.0f);
  const Transform& t = transform();
  Quat rot = t.rotation();
  Ray r;
  // local has z = 1, so scaling it by the near distance starts the ray on the near plane.
  r.origin = t.position() + rot * (local * near_clip_plane);
  r.direction = glm::normalize(rot * local);
  return r;
}

Vec3 Camera::world_to_screen_point(const Vec3& wp) const {
  const Application& app = world().app();
  Vec3 local = transform().inverse_transform_direction(wp - transform().position());
  float tan_half = std::tan(field_of_view * 0.5f * kDeg2Rad);
  // A point level with the camera has no projection, and the divisions below would blow up.
  if (std::fabs(local.z) < 1e-7f) return {0, 0, local.z};
  float nx = local.x / (local.z * tan_half * aspect());
  float ny = local.y / (local.z * tan_half);
  float sx = rect.x * static_cast<float>(app.screen_width) + (nx + 1) * 0.5f * pixel_width();
  float sy = rect.y * static_cast<float>(app.screen_height) + (ny + 1) * 0.5f * pixel_height();
  return {sx, sy, local.z};
}

Vec3 Camera::screen_to_world_point(const Vec3& p) const {
  Ray r = screen_point_to_ray({p.x, p.y, 0});
  // The ray's direction has forward component cos(angle); scale so depth is along forward.
  Vec3 fwd = transform().forward();
  float along = glm::dot(r.direction, fwd);
  Vec3 cam = transform().position();
  // With along 0.8, a depth of 8 means travelling 10 along the ray.
  return along > 1e-7f ? cam + r.direction * (p.z / along) : cam;
}

}  // namespace hw::engine
