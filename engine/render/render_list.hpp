#pragma once
// What one camera draws this frame, gathered from the world without any graphics API, so
// the rules (culling mask over the 32 layers, active and enabled checks, the light budget
// of the quality level, post-effects switch) are tested headless and a real renderer only
// turns the list into draw calls.
//
// Instanced copies (MeshInstances) become one item each, culled one by one against the
// view and the nearer of their cull distance and the quality level's draw distance.
//
// Light budget: directional lights first (brightest first), then point and spot lights
// by how strongly they reach the camera (intensity over distance beyond their range), so
// the flashlight in a player's hand is the last one to go.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/scene/camera.hpp"

namespace hw::engine {

class Camera;
class World;
class GameObject;

struct DrawItem {
  std::shared_ptr<const Mesh> mesh;  // kept alive for the frame even if the filter changes
  Mat4 model{1.0f};
  Material material;
  int layer = 0;
  bool casts_shadows = true;
  bool receives_shadows = true;
  bool visible = true;   // inside the view (else kept only to cast a shadow into it)
  Vec3 center{0, 0, 0};  // a sphere around the mesh in world space, for culling
  float radius = 0;
  const GameObject* object = nullptr;
};

struct LightItem {
  LightType type = LightType::Point;
  Vec3 position{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit, where the light shines
  Vec3 color{1, 1, 1};      // colour times intensity
  float range = 10;
  float spot_angle_deg = 30;
  bool shadows = false;
};

struct TextItem {
  std::string text;
  Vec3 position{0, 0, 0};
  Vec4 color{1, 1, 1, 1};
  float size_m = 0.25f;
  bool face_camera = true;
  Quat rotation{1, 0, 0, 0};  // used when not facing the camera
};

struct CameraView {
  Mat4 view{1.0f};        // world to eye, right-handed GL eye space (looks down -Z)
  Mat4 projection{1.0f};  // GL clip space
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  ViewportRect rect;
  float near_m = 0.3f, far_m = 1000.0f;
  float tan_half_fov = 0.577f;  // vertical
  float aspect = 16.0f / 9.0f;
};

struct RenderList {
  CameraView camera;
  std::vector<DrawItem> items;
  std::vector<LightItem> lights;  // after the quality level's light budget
  // Indices into `lights` of those that get a shadow map this frame (empty when the
  // shadow mode is off): spot lights first (the flashlight in hand matters most), then
  // directional ones, up to the quality level's count. Point lights cast none.
  std::vector<int> shadow_lights;
  std::vector<TextItem> texts;
  RenderSettings settings;
  std::optional<PostEffectSettings> post_effects;
  bool shadows = false;  // the shadow mode is "all" and some kept light casts shadows
  int dropped_lights = 0;
};

// Enabled cameras on active objects, lowest depth first (drawn first).
std::vector<Camera*> cameras_in_draw_order(World& world);

CameraView camera_view(const Camera& camera, float aspect);
RenderList build_render_list(World& world, const Camera& camera, float aspect);

// Whether a sphere (world space) may be seen by the view: a conservative frustum test.
bool in_view(const CameraView& view, const Vec3& center, float radius);

// Whether a light can add anything to a sphere (world space): a directional light always, a
// point light inside its range, a spot light where its range and its cone overlap the sphere.
// Conservative: a "no" is exact (the renderer leaves the light out of what it shades there).
bool light_reaches(const LightItem& light, const Vec3& center, float radius);

}  // namespace hw::engine
