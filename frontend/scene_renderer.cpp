#include "frontend/scene_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/render/quality.hpp"

namespace hw::frontend {

using namespace hw::engine;

namespace {

constexpr int kMaxLights = 8;

constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
uniform mat3 u_normal_matrix;
uniform vec2 u_uv_scale;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_shadow;
void main() {
  vec4 w = u_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = u_normal_matrix * a_normal;
  v_uv = a_uv * u_uv_scale;
  v_shadow = u_shadow_matrix * w;
  gl_Position = u_view_proj * w;
}
)";

constexpr const char* kLitFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_shadow;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_tex;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform int u_light_count;
uniform int u_light_type[8];
uniform vec3 u_light_pos[8];
uniform vec3 u_light_dir[8];
uniform vec3 u_light_color[8];
uniform float u_light_range[8];
uniform vec2 u_light_cone[8];
uniform int u_shadow_light;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_texel;
uniform int u_receive_shadows;
uniform int u_fog_mode;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform float u_fog_start;
uniform float u_fog_end;
out vec4 o_color;

float shadow_factor() {
  vec3 p = v_shadow.xyz / v_shadow.w;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  // Four taps half a texel apart; the comparison sampler filters each one bilinearly,
  // which softens the edge about as much as nine plain taps at under half the cost.
  float s = 0.0;
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y)
      s += texture(u_shadow_map, vec3(p.xy + (vec2(x, y) - 0.5) * u_shadow_texel, p.z - 0.0015));
  return s * 0.25;
}

// Colours are authored as they look on screen; light adds up in linear terms, and the
// post pass turns the result back. A dim light so lifts what it falls on the way an eye
// sees it, and full light shows a colour as authored.
vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

void main() {
  vec4 base = u_color * texture(u_tex, v_uv);
  base.rgb = to_linear(base.rgb);
  vec3 n = normalize(v_normal);
  vec3 to_eye = u_eye - v_world;
  // Both faces are drawn; light the side that faces the viewer.
  if (dot(n, to_eye) < 0.0) n = -n;
  vec3 light = u_ambient;
  for (int i = 0; i < u_light_count; ++i) {
    vec3 l;
    float att = 1.0;
    if (u_light_type[i] == 0) {
      l = -u_light_dir[i];
    } else {
      vec3 d = u_light_pos[i] - v_world;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float x = dist / max(u_light_range[i], 1e-3);
      float w = clamp(1.0 - x * x, 0.0, 1.0);
      att = w * w;
      if (u_light_type[i] == 2) att *= smoothstep(u_light_cone[i].x, u_light_cone[i].y, dot(-l, u_light_dir[i]));
    }
    float ndl = max(dot(n, l), 0.0);
    float sh = (i == u_shadow_light && u_receive_shadows != 0) ? shadow_factor() : 1.0;
    light += u_light_color[i] * ndl * att * sh;
  }
  vec3 c = base.rgb * light + to_linear(u_emission);
  if (u_fog_mode != 0) {
    float dist = length(to_eye);
    float f = 1.0;
    if (u_fog_mode == 1) f = (u_fog_end - dist) / max(u_fog_end - u_fog_start, 1e-4);
    else if (u_fog_mode == 2) f = exp(-u_fog_density * dist);
    else { float k = u_fog_density * dist; f = exp(-k * k); }
    c = mix(to_linear(u_fog_color), c, clamp(f, 0.0, 1.0));
  }
  o_color = vec4(c, base.a);
}
)";

constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";

constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

constexpr const char* kPostVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kPostFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_scene;
uniform int u_effects;
uniform float u_vignette;
uniform float u_grain;
uniform float u_saturation;
uniform float u_contrast;
uniform float u_exposure;
uniform vec3 u_filter;
uniform float u_time;
uniform float u_top_level;
uniform float u_adapt_target;
uniform float u_adapt_max;
out vec4 o_color;
void main() {
  vec3 c = textureLod(u_scene, v_uv, 0.0).rgb;
  if (u_adapt_target > 0.0) {
    // The last mip level is the average of the whole view.
    float avg = dot(textureLod(u_scene, vec2(0.5), u_top_level).rgb, vec3(0.2126, 0.7152, 0.0722));
    c *= clamp(u_adapt_target / max(avg, 1e-5), 1.0, u_adapt_max);
  }
  if (u_effects != 0) {
    c *= u_exposure;
    c = (c - 0.5) * u_contrast + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, u_saturation) * u_filter;
    float r = length(v_uv - 0.5) * 1.4142;
    c *= 1.0 - u_vignette * smoothstep(0.3, 1.0, r);
    float noise = fract(sin(dot(v_uv * 997.0 + u_time, vec2(12.9898, 78.233))) * 43758.5453);
    c += (noise - 0.5) * u_grain;
  }
  // The scene was lit in linear terms; the screen shows it encoded.
  o_color = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
)";

void upload(unsigned vbo, unsigned ebo, const Mesh& m) {
  std::vector<float> data;
  data.reserve(m.positions.size() * 8);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3& p = m.positions[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : vec::up;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
}

Mat4 light_look(const Vec3& eye, const Vec3& dir) {
  Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  return glm::lookAt(eye, eye + dir, up);
}

}  // namespace

hw::Expected<std::unique_ptr<SceneRenderer>, std::string> SceneRenderer::create(std::string texture_dir) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer(std::move(texture_dir)));
  auto ok = r->init();
  if (!ok) return hw::Unexpected(ok.error());
  return r;
}

hw::Expected<void, std::string> SceneRenderer::init() {
  auto lit = GlProgram::build("lit", kLitVertex, kLitFragment);
  if (!lit) return hw::Unexpected(lit.error());
  auto depth = GlProgram::build("shadow", kDepthVertex, kDepthFragment);
  if (!depth) return hw::Unexpected(depth.error());
  auto post = GlProgram::build("post", kPostVertex, kPostFragment);
  if (!post) return hw::Unexpected(post.error());
  lit_ = std::move(*lit);
  depth_ = std::move(*depth);
  post_ = std::move(*post);
  glGenVertexArrays(1, &empty_vao_);
  // A 1x1 white texture stands in for "no texture", so one shader serves both.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const unsigned char px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return {};
}

SceneRenderer::~SceneRenderer() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  if (white_) glDeleteTextures(1, &white_);
  if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
  if (scene_.fbo) {
    glDeleteFramebuffers(1, &scene_.fbo);
    glDeleteTextures(1, &scene_.color);
    glDeleteRenderbuffers(1, &scene_.depth);
  }
  if (shadow_fbo_) {
    glDeleteFramebuffers(1, &shadow_fbo_);
    glDeleteTextures(1, &shadow_tex_);
  }
}

const SceneRenderer::GpuMesh& SceneRenderer::mesh(const std::shared_ptr<const Mesh>& m) {
  auto it = meshes_.find(m.get());
  // A freed mesh's address can be reused by a new one: the weak handle tells them apart.
  if (it != meshes_.end() && it->second.source.lock() == m) return it->second;
  GpuMesh g;
  if (it != meshes_.end()) {
    g = it->second;
  } else {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  g.source = m;
  g.index_count = static_cast<int>(m->indices.size());
  glBindVertexArray(g.vao);
  upload(g.vbo, g.ebo, *m);
  constexpr GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  return meshes_[m.get()] = g;
}

void SceneRenderer::purge_meshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

unsigned SceneRenderer::texture(const std::string& name, Logger& log) {
  unsigned id = textures_.get(name, &log);
  return id ? id : white_;
}

void SceneRenderer::ensure_scene_target(int w, int h) {
  if (scene_.fbo && scene_.width == w && scene_.height == h) return;
  if (!scene_.fbo) {
    glGenFramebuffers(1, &scene_.fbo);
    glGenTextures(1, &scene_.color);
    glGenRenderbuffers(1, &scene_.depth);
  }
  scene_.width = w;
  scene_.height = h;
  scene_.averaged = false;
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  // Half floats: the scene is lit in linear terms, which eight bits would band in the dark.
  // Mip levels give the post pass the view's average (see post_pass).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, scene_.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_.depth);
}

void SceneRenderer::ensure_shadow_target(int size) {
  if (shadow_fbo_ && shadow_size_ == size) return;
  if (!shadow_fbo_) {
    glGenFramebuffers(1, &shadow_fbo_);
    glGenTextures(1, &shadow_tex_);
  }
  shadow_size_ = size;
  glBindTexture(GL_TEXTURE_2D, shadow_tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
}

bool SceneRenderer::shadow_pass(const RenderList& list, int size, float distance_m, Mat4& out_matrix, int& out_light,
                                RenderStats& stats) {
  out_light = -1;
  for (std::size_t i = 0; i < list.lights.size(); ++i) {
    const LightItem& l = list.lights[i];
    if (l.shadows && l.type != LightType::Point) {
      out_light = static_cast<int>(i);
      break;
    }
  }
  if (out_light < 0) return false;
  const LightItem& l = list.lights[static_cast<std::size_t>(out_light)];
  Mat4 view, proj;
  if (l.type == LightType::Directional) {
    float r = distance_m * 0.5f;
    Vec3 center = list.camera.position + list.camera.forward * r;
    view = light_look(center - l.direction * (r * 3), l.direction);
    proj = glm::ortho(-r, r, -r, r, 0.05f, r * 6);
  } else {
    view = light_look(l.position, l.direction);
    proj =
        glm::perspective(std::min(l.spot_angle_deg + 10.0f, 170.0f) * kDeg2Rad, 1.0f, 0.05f, std::max(l.range, 0.1f));
  }
  Mat4 light_vp = proj * view;
  ensure_shadow_target(size);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  // Depth is only written while the depth test is on.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(depth_.id());
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  for (const DrawItem& item : list.items) {
    if (!item.casts_shadows) continue;
    const GpuMesh& g = mesh(item.mesh);
    Mat4 mvp = light_vp * item.model;
    glUniformMatrix4fv(depth_.uniform("u_mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr);
    ++stats.draw_calls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Clip space to texture space: [-1, 1] to [0, 1].
  Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  out_matrix = bias * light_vp;
  return true;
}

void SceneRenderer::draw_camera(World& world, const RenderList& list, int vx, int vy, int vw, int vh, bool clear_color,
                                RenderStats& stats) {
  const GraphicsSettings& graphics = world.app().graphics;
  QualityPreset preset = quality_preset(graphics.quality_level());
  Mat4 shadow_matrix(0.0f);
  int shadow_light = -1;
  bool shadows = list.shadows && shadow_pass(list, preset.shadow_map_size, preset.shadow_distance_m, shadow_matrix,
                                             shadow_light, stats);
  stats.shadows = stats.shadows || shadows;

  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  const RenderSettings& rs = list.settings;
  if (clear_color) {
    // Linear, like everything drawn into the scene target; the post pass encodes it back.
    auto lin = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
    glClearColor(lin(rs.background_color.r), lin(rs.background_color.g), lin(rs.background_color.b), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glUseProgram(lit_.id());
  Mat4 vp = list.camera.projection * list.camera.view;
  glUniformMatrix4fv(lit_.uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(lit_.uniform("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(shadow_matrix));
  glUniform3fv(lit_.uniform("u_eye"), 1, glm::value_ptr(list.camera.position));
  glUniform3fv(lit_.uniform("u_ambient"), 1, glm::value_ptr(rs.ambient_light));
  int fog_mode = !rs.fog ? 0 : rs.fog_mode == FogMode::Linear ? 1 : rs.fog_mode == FogMode::Exponential ? 2 : 3;
  glUniform1i(lit_.uniform("u_fog_mode"), fog_mode);
  glUniform3fv(lit_.uniform("u_fog_color"), 1, glm::value_ptr(rs.fog_color));
  glUniform1f(lit_.uniform("u_fog_density"), rs.fog_density);
  glUniform1f(lit_.uniform("u_fog_start"), rs.fog_start_distance);
  glUniform1f(lit_.uniform("u_fog_end"), rs.fog_end_distance);

  int count = std::min(static_cast<int>(list.lights.size()), kMaxLights);
  std::vector<int> types;
  std::vector<Vec3> pos, dir, col;
  std::vector<float> range;
  std::vector<Vec2> cone;
  for (int i = 0; i < count; ++i) {
    const LightItem& l = list.lights[static_cast<std::size_t>(i)];
    types.push_back(l.type == LightType::Directional ? 0 : l.type == LightType::Point ? 1 : 2);
    pos.push_back(l.position);
    dir.push_back(l.direction);
    col.push_back(l.color);
    range.push_back(l.range);
    float half = l.spot_angle_deg * 0.5f * kDeg2Rad;
    // A soft rim: full light inside 80 % of the half angle, none outside it.
    cone.emplace_back(std::cos(half), std::cos(half * 0.8f));
  }
  glUniform1i(lit_.uniform("u_light_count"), count);
  if (count > 0) {
    glUniform1iv(lit_.uniform("u_light_type"), count, types.data());
    glUniform3fv(lit_.uniform("u_light_pos"), count, glm::value_ptr(pos[0]));
    glUniform3fv(lit_.uniform("u_light_dir"), count, glm::value_ptr(dir[0]));
    glUniform3fv(lit_.uniform("u_light_color"), count, glm::value_ptr(col[0]));
    glUniform1fv(lit_.uniform("u_light_range"), count, range.data());
    glUniform2fv(lit_.uniform("u_light_cone"), count, glm::value_ptr(cone[0]));
  }
  glUniform1i(lit_.uniform("u_shadow_light"), shadows ? shadow_light : -1);
  glUniform1f(lit_.uniform("u_shadow_texel"), shadow_size_ > 0 ? 1.0f / static_cast<float>(shadow_size_) : 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow_tex_ : 0);
  glUniform1i(lit_.uniform("u_shadow_map"), 1);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(lit_.uniform("u_tex"), 0);

  // Opaque first, then see-through surfaces far to near, so blending reads what is behind.
  std::vector<const DrawItem*> order;
  order.reserve(list.items.size());
  for (const DrawItem& item : list.items)
    if (item.receives_shadows || in_view(list.camera, Vec3(item.model[3]), 1e6f)) order.push_back(&item);
  auto depth_of = [&](const DrawItem* d) {
    return glm::dot(Vec3(d->model[3]) - list.camera.position, list.camera.forward);
  };
  std::stable_sort(order.begin(), order.end(), [&](const DrawItem* a, const DrawItem* b) {
    bool ta = a->material.color.a < 0.999f, tb = b->material.color.a < 0.999f;
    if (ta != tb) return !ta;
    return ta ? depth_of(a) > depth_of(b) : false;
  });

  for (const DrawItem* item : order) {
    const GpuMesh& g = mesh(item->mesh);
    glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item->model)));
    glUniformMatrix4fv(lit_.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(item->model));
    glUniformMatrix3fv(lit_.uniform("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(normal_matrix));
    glUniform4fv(lit_.uniform("u_color"), 1, glm::value_ptr(item->material.color));
    glUniform3fv(lit_.uniform("u_emission"), 1, glm::value_ptr(Vec3(item->material.emission_color)));
    glUniform2fv(lit_.uniform("u_uv_scale"), 1, glm::value_ptr(item->material.texture_scale));
    glUniform1i(lit_.uniform("u_receive_shadows"), item->receives_shadows ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, texture(item->material.main_texture, world.log()));
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr);
    ++stats.draw_calls;
  }
  glBindVertexArray(0);
  stats.items += static_cast<int>(order.size());
  stats.lights += count;
}

void SceneRenderer::collect_texts(const RenderList& list, float vx, float vy, float vw, float vh, int window_h,
                                  float scale) {
  Mat4 vp = list.camera.projection * list.camera.view;
  for (const TextItem& t : list.texts) {
    Vec4 clip = vp * Vec4(t.position, 1.0f);
    if (clip.w <= list.camera.near_m) continue;
    Vec3 ndc = Vec3(clip) / clip.w;
    if (ndc.x < -1.2f || ndc.x > 1.2f || ndc.y < -1.2f || ndc.y > 1.2f) continue;
    // Window pixels (the scene target may be scaled down; texts stay sharp at full size).
    float px = (vx + (ndc.x + 1) * 0.5f * vw) / scale;
    float py = (vy + (ndc.y + 1) * 0.5f * vh) / scale;
    float size = t.size_m * (vh / scale) / (2.0f * clip.w * list.camera.tan_half_fov);
    if (size < 4.0f) continue;
    texts_.push_back({t.text, {px, static_cast<float>(window_h) - py}, std::min(size, 200.0f), t.color, clip.w});
  }
}

void SceneRenderer::post_pass(const PostEffectSettings* fx, const RenderSettings& look, int width, int height,
                              float time_s) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glViewport(0, 0, width, height);
  glUseProgram(post_.id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  bool adapt = look.auto_exposure_target > 0.0f && look.auto_exposure_max > 1.0f;
  // The average is taken afresh every fourth frame (the mip levels keep the last one in
  // between): a view's brightness changes slowly, and eyes adapt with a lag too.
  if (adapt && (frame_ % 4 == 0 || !scene_.averaged)) {
    glGenerateMipmap(GL_TEXTURE_2D);
    scene_.averaged = true;
  }
  float top = std::floor(std::log2(static_cast<float>(std::max({scene_.width, scene_.height, 1}))));
  glUniform1f(post_.uniform("u_top_level"), top);
  glUniform1f(post_.uniform("u_adapt_target"), adapt ? look.auto_exposure_target : 0.0f);
  glUniform1f(post_.uniform("u_adapt_max"), look.auto_exposure_max);
  glUniform1i(post_.uniform("u_scene"), 0);
  glUniform1i(post_.uniform("u_effects"), fx ? 1 : 0);
  if (fx) {
    glUniform1f(post_.uniform("u_vignette"), fx->vignette);
    glUniform1f(post_.uniform("u_grain"), fx->grain);
    glUniform1f(post_.uniform("u_saturation"), fx->saturation);
    glUniform1f(post_.uniform("u_contrast"), fx->contrast);
    glUniform1f(post_.uniform("u_exposure"), fx->exposure);
    glUniform3fv(post_.uniform("u_filter"), 1, glm::value_ptr(fx->color_filter));
    glUniform1f(post_.uniform("u_time"), std::fmod(time_s, 100.0f));
  }
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

RenderStats SceneRenderer::render(World& world, int width, int height) {
  RenderStats stats;
  texts_.clear();
  if (width <= 0 || height <= 0) return stats;
  QualityPreset preset = quality_preset(world.app().graphics.quality_level());
  float scale = clamp(preset.resolution_scale, 0.25f, 1.0f);
  int sw = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
  int sh = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  ensure_scene_target(sw, sh);

  std::optional<PostEffectSettings> fx;
  Camera* main = Camera::main(world);
  auto cameras = cameras_in_draw_order(world);
  bool first = true;
  for (Camera* cam : cameras) {
    const ViewportRect& r = cam->rect;
    int vx = static_cast<int>(r.x * static_cast<float>(sw)), vy = static_cast<int>(r.y * static_cast<float>(sh));
    int vw = std::max(1, static_cast<int>(r.width * static_cast<float>(sw)));
    int vh = std::max(1, static_cast<int>(r.height * static_cast<float>(sh)));
    RenderList list = build_render_list(world, *cam, static_cast<float>(vw) / static_cast<float>(vh));
    draw_camera(world, list, vx, vy, vw, vh, first, stats);
    collect_texts(list, static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw), static_cast<float>(vh),
                  height, scale);
    if (cam == main || (!main && list.post_effects)) fx = list.post_effects;
    first = false;
    ++stats.cameras;
  }
  if (first) {
    // No camera: a plain dark frame, as engines show "no cameras rendering".
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, sw, sh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  std::sort(texts_.begin(), texts_.end(),
            [](const ScreenText& a, const ScreenText& b) { return a.depth_m > b.depth_m; });
  stats.post_effects = fx.has_value();
  post_pass(fx ? &*fx : nullptr, world.shared<RenderSettings>(), width, height,
            static_cast<float>(world.time().time()));
  if (++frame_ % 300 == 0) purge_meshes();
  return stats;
}

}  // namespace hw::frontend
