#pragma once
// A perspective camera: what the renderer draws through and what screen-point casts use.
// The main camera is the first enabled camera on an active object tagged "MainCamera".
//
// Screen points are pixels with the origin at the bottom-left (like touches); viewport
// points are 0..1 over the camera's viewport rectangle. Rays start on the near plane, so
// "origin + k * direction" is k in front of the near plane, as aim code expects.
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/ray.hpp"

namespace hw::engine {

inline constexpr std::string_view kMainCameraTag = "MainCamera";

// Normalised viewport rectangle (0..1 of the screen), origin bottom-left.
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Component {
 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000.0f;
  float depth = -1.0f;                       // draw order: higher draws later
  std::uint32_t culling_mask = 0xFFFFFFFFu;  // layers drawn, bit per layer
  ViewportRect rect;

  // The first enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main(World& world);

  // Pixel rectangle of the viewport on the application's screen.
  float pixel_width() const;
  float pixel_height() const;
  float aspect() const;

  Ray screen_point_to_ray(const Vec3& screen_point) const;
  Ray viewport_point_to_ray(const Vec3& viewport_point) const;
  // x, y in screen pixels, z the distance along the camera's forward axis.
  Vec3 world_to_screen_point(const Vec3& world_point) const;
  Vec3 screen_to_world_point(const Vec3& screen_point) const;

  bool renders_layer(int layer) const { return layer >= 0 && layer < 32 && (culling_mask >> layer) & 1u; }
};

}  // namespace hw::engine
