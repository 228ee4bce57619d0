#include "engine/render/render_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_instances.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/world_text.hpp"

namespace hw::engine {

std::vector<Camera*> cameras_in_draw_order(World& world) {
  std::vector<Camera*> out;
  for (Camera* c : world.find_objects_of_type<Camera>())
    if (c->is_active_and_enabled()) out.push_back(c);
  // Lower depth draws first; the stable sort keeps cameras of equal depth in the order they were
  // found.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

CameraView camera_view(const Camera& camera, float aspect) {
  CameraView v;
  const Transform& t = camera.transform();
  v.position = t.position();
  v.forward = t.forward();
  // Scale is fixed at one so that a scaled camera object does not stretch the view.
  Mat4 camera_to_world = trs_matrix(v.position, t.rotation(), vec::one);
  // The engine looks down +Z in a left-handed frame; GL eye space looks down -Z in a
  // right-handed one. Mirroring Z after the inverse maps one onto the other.
  Mat4 flip = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
  v.view = flip * glm::inverse(camera_to_world);
  // Keeps near above zero and far beyond near, which the perspective matrix divides by. Clip
  // planes of 0 and 0 become 0.01 and 0.02.
  v.near_m = std::max(camera.near_clip_plane, 0.01f);
  v.far_m = std::max(camera.far_clip_plane, v.near_m + 0.01f);
  v.aspect = aspect > 0 ? aspect : 1.0f;
  v.tan_half_fov = std::tan(camera.field_of_view * 0.5f * kDeg2Rad);
  v.projection = glm::perspective(camera.field_of_view * kDeg2Rad, v.aspect, v.near_m, v.far_m);
  v.rect = camera.rect;
  return v;
}

bool in_view(const CameraView& view, const Vec3& center, float radius) {
  Vec4 e = view.view * Vec4(center, 1.0f);
  float depth = -e.z;  // metres in front of the camera
  if (depth + radius < view.near_m || depth - radius > view.far_m) return false;
  // Side planes: |x| <= depth * tan * aspect, widened by the radius over the plane's slope.
  float ty = view.tan_half_fov, tx = ty * view.aspect;
  // The root turns the radius into a sideways distance at a slanted plane. With tx = 1, depth 10
  // and radius 1, a sphere is kept until |x| passes about 11.41, not 11.
  if (std::fabs(e.x) - radius * std::sqrt(1 + tx * tx) > depth * tx) return false;
  if (std::fabs(e.y) - radius * std::sqrt(1 + ty * ty) > depth * ty) return false;
  return true;
}

bool light_reaches(const LightItem& light, const Vec3& center, float radius) {
  if (light.type == LightType::Directional) return true;
  Vec3 v = center - light.position;
  float d2 = glm::dot(v, v);
  float reach = light.range + radius;
  // A point at the range itself gets no light: the falloff ends there.
  if (d2 >= reach * reach) return false;
  if (light.type == LightType::Point) return true;
  // The sphere against the cone: its centre's distance from the cone's side line, measured
  // in the plane through the axis and the centre (behind the apex this is less than the true
  // distance, so the test stays on the safe side).
  float half = clamp(light.spot_angle_deg, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
  float along = glm::dot(v, light.direction);
  float across = std::sqrt(std::max(d2 - along * along, 0.0f));
  return across * std::cos(half) - along * std::sin(half) < radius;
}

namespace {

float light_importance(const LightItem& l, const Vec3& eye) {
  // The large base ranks directional lights ahead of point and spot lights of ordinary brightness,
  // so those are dropped first.
  if (l.type == LightType::Directional) return 1e9f + glm::length(l.color);
  float d = glm::length(l.position - eye);
  // Beyond its range a light fades in rank instead of falling to zero. With range 10 at 20 m,
  // reach is 0.5 and the divisor 3, so it counts for a sixth of its brightness.
  float reach = d <= l.range ? 1.0f : l.range / d;
  return glm::length(l.color) * reach / (1.0f + 0.1f * d);
}

}  // namespace

RenderList build_render_list(World& world, const Camera& camera, float aspect) {
  RenderList list;
  list.camera = camera_view(camera, aspect);
  list.settings = world.shared<RenderSettings>();
  const GraphicsSettings& graphics = world.app().graphics;
  QualityPreset preset = quality_preset(graphics.quality_level());

  for (MeshRenderer* r : world.find_objects_of_type<MeshRenderer>()) {
    if (!r->is_active_and_enabled()) continue;
    GameObject& o = r->game_object();
    if (!camera.renders_layer(o.layer())) continue;
    auto* filter = o.get_component<MeshFilter>();
    if (!filter || !filter->mesh || filter->mesh->positions.empty()) continue;
    Mat4 model = o.transform().local_to_world();
    Bounds b = filter->mesh->bounds();
    Vec3 center = Vec3(model * Vec4(b.center(), 1.0f));
    Vec3 s = o.transform().lossy_scale();
    float radius = glm::length(b.size() * 0.5f) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // Shadow casters outside the view can still throw a shadow into it; keep them.
    bool visible = in_view(list.camera, center, radius);
    bool casts = r->shadow_casting == ShadowCasting::On;
    if (!visible && !casts) continue;
    DrawItem item;
    item.mesh = filter->mesh;
    item.model = model;
    item.material = r->material;
    item.layer = o.layer();
    item.casts_shadows = casts;
    item.receives_shadows = r->receive_shadows && visible;
    item.visible = visible;
    item.center = center;
    item.radius = radius;
    item.object = &o;
    list.items.push_back(std::move(item));
  }

  // Beyond where the fog leaves 2 % of a surface's colour nothing of it shows.
  float fog_reach = 1e9f;
  const RenderSettings& look = list.settings;
  if (look.fog && look.fog_density > 0) {
    if (look.fog_mode == FogMode::ExponentialSquared) fog_reach = 1.978f / look.fog_density;
    else if (look.fog_mode == FogMode::Exponential) fog_reach = 3.912f / look.fog_density;
  }
  if (look.fog && look.fog_mode == FogMode::Linear) fog_reach = std::max(look.fog_end_distance, 0.0f);
  for (MeshInstances* mi : world.find_objects_of_type<MeshInstances>()) {
    if (!mi->is_active_and_enabled() || !mi->mesh || mi->mesh->positions.empty()) continue;
    GameObject& o = mi->game_object();
    if (!camera.renders_layer(o.layer())) continue;
    Mat4 parent = o.transform().local_to_world();
    Bounds b = mi->mesh->bounds();
    float reach = std::min({mi->cull_distance_m, preset.draw_distance_m, fog_reach});
    bool casts = mi->shadow_casting == ShadowCasting::On;
    // Shadows of copies out of sight only matter close by (the shadow maps cover little).
    float shadow_reach = preset.shadow_distance_m;
    for (const Mat4& local : mi->instances) {
      Mat4 model = parent * local;
      Vec3 center = Vec3(model * Vec4(b.center(), 1.0f));
      float d = glm::length(center - list.camera.position);
      float s = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
      float radius = glm::length(b.size() * 0.5f) * s;
      if (d - radius > reach) continue;
      bool visible = in_view(list.camera, center, radius);
      if (!visible && !(casts && d - radius < shadow_reach)) continue;
      DrawItem item;
      item.mesh = mi->mesh;
      item.model = model;
      item.material = mi->material;
      item.layer = o.layer();
      item.casts_shadows = casts;
      item.receives_shadows = mi->receive_shadows && visible;
      item.visible = visible;
      item.center = center;
      item.radius = radius;
      item.object = &o;
      list.items.push_back(std::move(item));
    }
  }

  for (Light* l : world.find_objects_of_type<Light>()) {
    if (!l->is_active_and_enabled() || l->intensity <= 0) continue;
    LightItem item;
    item.type = l->type;
    item.position = l->transform().position();
    item.direction = glm::normalize(l->transform().forward());
    item.color = l->color * l->intensity;
    item.range = std::max(l->range, 0.0f);
    item.spot_angle_deg = clamp(l->spot_angle, 1.0f, 179.0f);
    item.shadows = l->shadows != LightShadows::None;
    list.lights.push_back(item);
  }
  Vec3 eye = list.camera.position;
  std::stable_sort(list.lights.begin(), list.lights.end(), [&](const LightItem& a, const LightItem& b) {
    return light_importance(a, eye) > light_importance(b, eye);
  });
  if (static_cast<int>(list.lights.size()) > preset.max_lights) {
    list.dropped_lights = static_cast<int>(list.lights.size()) - preset.max_lights;
    list.lights.resize(static_cast<std::size_t>(preset.max_lights));
  }
  if (shadows_drawn(graphics)) {
    for (LightType kind : {LightType::Spot, LightType::Directional})
      for (std::size_t i = 0; i < list.lights.size(); ++i)
        if (list.lights[i].shadows && list.lights[i].type == kind &&
            static_cast<int>(list.shadow_lights.size()) < preset.max_shadow_lights)
          list.shadow_lights.push_back(static_cast<int>(i));
  }
  list.shadows = !list.shadow_lights.empty();

  for (WorldText* t : world.find_objects_of_type<WorldText>()) {
    if (!t->is_active_and_enabled() || t->text.empty()) continue;
    if (!camera.renders_layer(t->game_object().layer())) continue;
    TextItem item;
    item.text = t->text;
    item.position = t->transform().position();
    item.color = t->color;
    item.size_m = t->character_size;
    item.face_camera = t->face_camera;
    item.rotation = t->transform().rotation();
    if (t->anchor == TextAnchor::Bottom) item.position += Vec3(0, item.size_m * 0.5f, 0);
    if (!in_view(list.camera, item.position, item.size_m * 4)) continue;
    list.texts.push_back(std::move(item));
  }

  list.post_effects = post_effects_for(world, camera);
  return list;
}

}  // namespace hw::engine
