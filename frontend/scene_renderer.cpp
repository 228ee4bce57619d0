#include "frontend/scene_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

#include "engine/content/texture_store.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/render/quality.hpp"
#include "frontend/texture_filtering.hpp"

namespace hw::frontend {

using namespace hw::engine;

namespace {

constexpr int kMaxLights = 8;
constexpr int kMaxShadowMaps = 3;
// Texture units: albedo of the base and the two blend layers, their normal/roughness maps,
// then the shadow maps.
constexpr int kAlbedoUnit[3] = {0, 2, 3};
constexpr int kNormalUnit[3] = {4, 5, 6};
constexpr int kShadowUnit = 8;
// The lit program built at start: high detail, one light, no shadow map, not blended.
constexpr std::size_t kFirstLit = 4 * (kMaxShadowMaps + 1) * (kMaxLights + 1) + 1;

// Per vertex: position, normal, uv, colour (blend weights); per instance: the model matrix
// in four columns. Every item is drawn instanced, a single object as one copy.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in mat4 a_model;
uniform mat4 u_view_proj;
uniform vec2 u_uv_scale;
#if CLIP
// The slab of a sliced object. A build of its own: the clip distances' arithmetic could move
// the position's last bits away from the depth pre-pass's, where the others must land exactly.
uniform vec4 u_clip[2];
out float gl_ClipDistance[2];
#endif
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
// The depth pre-pass and this pass must land on the same depth to the bit.
invariant gl_Position;
void main() {
  vec4 w = a_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  // The normal matrix up to a scale (the fragment shader normalises): the cofactors of the
  // model's 3 x 3, three cross products in place of a full inverse for every vertex. A
  // mirroring model flips it, which the fragment shader's facing test undoes.
  mat3 m = mat3(a_model);
  v_normal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * a_normal;
  v_uv = a_uv * u_uv_scale;
  v_color = a_color;
  gl_Position = u_view_proj * w;
#if CLIP
  gl_ClipDistance[0] = dot(u_clip[0], w);
  gl_ClipDistance[1] = dot(u_clip[1], w);
#endif
}
)";

// The light loop's length is a constant of each compiled variant (one per light count):
// a software rasteriser unrolls it and reads the light arrays at fixed places, several
// times faster than a loop bounded by a uniform.
constexpr const char* kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
// Colours in linear terms (made on the CPU: a software rasteriser would work out a uniform's
// pow() again for every pixel).
uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_albedo0;
uniform sampler2D u_albedo1;
uniform sampler2D u_albedo2;
uniform sampler2D u_normal0;
uniform sampler2D u_normal1;
uniform sampler2D u_normal2;
uniform int u_layers;       // 1 plain, 2 or 3 blended by the vertex colour
uniform int u_has_maps;     // the material brings normal and roughness maps
uniform float u_roughness;  // without maps
uniform int u_cutout;
uniform int u_world_uv;
uniform vec2 u_uv_scale;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform int u_light_type[8];
uniform vec3 u_light_pos[8];
uniform vec3 u_light_dir[8];
uniform vec3 u_light_color[8];
uniform float u_light_range[8];
uniform vec2 u_light_cone[8];
uniform mat4 u_shadow_matrix[3];
uniform sampler2DShadow u_shadow0;
uniform sampler2DShadow u_shadow1;
uniform sampler2DShadow u_shadow2;
uniform float u_shadow_texel[3];
uniform int u_fog_mode;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform float u_fog_start;
uniform float u_fog_end;
out vec4 o_color;

float taps(sampler2DShadow map, vec3 p, float texel) {
  // Four taps half a texel apart; the comparison sampler filters each one bilinearly,
  // which softens the edge about as much as nine plain taps at under half the cost.
  float s = 0.0;
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y)
      s += texture(map, vec3(p.xy + (vec2(x, y) - 0.5) * texel, p.z));
  return s * 0.25;
}

float shadow_factor(int si, float bias) {
#if DETAIL < 2
  // Below high quality: one filtered tap (the comparison sampler still blends 2 x 2 texels).
  // Four taps cost a software rasteriser more than all the rest of a light's shading.
  vec4 q0 = u_shadow_matrix[si] * vec4(v_world, 1.0);
  if (q0.w <= 0.0) return 1.0;
  vec3 p0 = q0.xyz / q0.w;
  if (p0.x < 0.0 || p0.x > 1.0 || p0.y < 0.0 || p0.y > 1.0 || p0.z > 1.0) return 1.0;
  p0.z -= bias;
  if (si == 0) return texture(u_shadow0, p0);
  if (si == 1) return texture(u_shadow1, p0);
  return texture(u_shadow2, p0);
#endif
  vec4 q = u_shadow_matrix[si] * vec4(v_world, 1.0);
  if (q.w <= 0.0) return 1.0;
  vec3 p = q.xyz / q.w;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  p.z -= bias;
  if (si == 0) return taps(u_shadow0, p, u_shadow_texel[0]);
  if (si == 1) return taps(u_shadow1, p, u_shadow_texel[1]);
  return taps(u_shadow2, p, u_shadow_texel[2]);
}

// Colours are authored as they look on screen; light adds up in linear terms, and the
// post pass turns the result back. A dim light so lifts what it falls on the way an eye
// sees it, and full light shows a colour as authored.
// A texel's x^2.2 (x in [0, 1]) as x^2 (1.35694 x^0.25 - 0.445615 x^0.5 + 0.089036 x): two
// square roots in place of pow()'s logarithm and exponential, which a software rasteriser
// works out as long polynomials. What reaches the screen differs from pow()'s by under a
// tenth of an 8-bit level anywhere in the range.
vec3 to_linear(vec3 x) {
  x = clamp(x, 0.0, 1.0);
  vec3 s = sqrt(x), q = sqrt(s);
  return x * x * (1.35694 * q - 0.445615 * s + 0.089036 * x);
}

void main() {
  vec3 gn = normalize(v_normal);
  vec3 to_eye = u_eye - v_world;
  // Both faces are drawn; light the side that faces the viewer.
  if (dot(gn, to_eye) < 0.0) gn = -gn;
  vec2 uv = v_uv;
  if (u_world_uv != 0) {
    vec3 a = abs(gn);
    uv = (a.x > a.y && a.x > a.z ? v_world.zy : a.y > a.z ? v_world.xz : v_world.xy) * u_uv_scale;
  }
  vec2 du1 = dFdx(uv), du2 = dFdy(uv);
#if DETAIL < 2
  // Below high quality textures are filtered isotropically, at a level of detail from the
  // steeper of the screen gradients: anisotropic filtering costs a software rasteriser
  // several reads a pixel, the greatest single cost of this pass.
  vec2 texels = vec2(textureSize(u_albedo0, 0));
  vec2 gx = du1 * texels, gy = du2 * texels;
  float lod = 0.5 * log2(max(max(dot(gx, gx), dot(gy, gy)), 1e-8));
#define SAMPLE(t) textureLod(t, uv, lod)
#else
#define SAMPLE(t) texture(t, uv)
#endif
  vec4 albedo = SAMPLE(u_albedo0);
#if DETAIL == 0
  // Low quality reads no normal maps at all (the roughness is the material's).
  vec4 nr = vec4(0.5, 0.5, 1.0, u_roughness);
#else
  vec4 nr = SAMPLE(u_normal0);
#endif
#if LAYERS
  // Built only for blended materials (the ground): the rest never pays for the layers'
  // reads, which a software rasteriser would make for every pixel whatever u_layers says.
  if (u_layers > 1) {
    float w1 = clamp(v_color.g, 0.0, 1.0), w2 = u_layers > 2 ? clamp(v_color.b, 0.0, 1.0) : 0.0;
    float w0 = max(1.0 - w1 - w2, 0.0);
    albedo = albedo * w0 + SAMPLE(u_albedo1) * w1;
    if (u_layers > 2) albedo += SAMPLE(u_albedo2) * w2;
#if DETAIL != 0
    nr = nr * w0 + SAMPLE(u_normal1) * w1;
    if (u_layers > 2) nr += SAMPLE(u_normal2) * w2;
#endif
  }
#endif
  // The power law is multiplicative: the colour's linear terms times the texel's.
  vec4 base = vec4(u_color.rgb * to_linear(albedo.rgb), u_color.a * albedo.a);
  // A cut-out card's outline was cut by the depth pre-pass: this pass draws only where the
  // depth is the pre-pass's own, so it needs no discard, which would cost the early depth
  // test that lets a software rasteriser skip the hidden pixels.
  if (u_cutout != 0) base.a = 1.0;
  vec3 n = gn;
  float rough = u_roughness;
#if DETAIL == 0
  // Low quality leaves out the normal map (the albedo keeps the look) and the highlights.
#else
  if (u_has_maps != 0) {
    // The tangent frame from screen-space derivatives: no tangents needed in the meshes,
    // and world-projected coordinates get a correct frame too.
    vec3 dp1 = dFdx(v_world), dp2 = dFdy(v_world);
    vec3 t = dp1 * du2.y - dp2 * du1.y;
    vec3 b = dp2 * du1.x - dp1 * du2.x;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-12));
    vec3 tn = nr.xyz * 2.0 - 1.0;
    vec3 mapped = t * scale * tn.x + b * scale * tn.y + gn * tn.z;
    if (dot(mapped, mapped) > 1e-8) n = normalize(mapped);
    rough = clamp(nr.a, 0.04, 1.0);
  }
#endif
  vec3 v = normalize(to_eye);
  // Blinn-Phong with the lobe's width from the roughness, roughly energy-kept.
  float a2 = max(rough * rough, 0.002);
  float power = 2.0 / (a2 * a2) - 2.0;
  float specular_norm = (power + 8.0) / 25.13;
  float f0 = 0.04;
  vec3 light = u_ambient * base.rgb;
  for (int i = 0; i < LIGHT_COUNT; ++i) {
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
    // The geometric side decides shadowing so bumps never light the back of a wall.
    if (dot(gn, l) <= 0.0) ndl = 0.0;
    float sh = 1.0;
    // The first SHADOW_MAPS lights read the shadow map slots of the same numbers (the
    // renderer binds each slot to its light's map; a draw that receives no shadows, or lies
    // outside a map, gets a build without that read). With the loop unrolled each reads its
    // own slot only: a software rasteriser runs both sides of a branch that differs between
    // pixels, so a map chosen at run time costs the taps of every map for every light.
    if (i < SHADOW_MAPS) {
      float slope = 1.0 - max(dot(gn, l), 0.0);
      sh = shadow_factor(i, (u_light_type[i] == 0 ? 0.0012 : 0.0004) * (1.0 + 3.0 * slope));
    }
#if DETAIL == 0
    light += u_light_color[i] * att * sh * ndl * base.rgb;
#else
    vec3 h = normalize(l + v);
    // Clamped both ways: with the lamp at the eye h is v, their dot a hair above 1, and pow
    // of a negative base is undefined (a pixel of NaN).
    // The fifth power by multiplying: a software rasteriser makes pow() an exp2 of a log2.
    float fc = clamp(1.0 - dot(h, v), 0.0, 1.0), fc2 = fc * fc;
    float fres = f0 + (1.0 - f0) * fc2 * fc2 * fc;
    // The cosine clamped to 1: normalised vectors can dot to a hair above it, which the
    // glossiest lobe's power (near 500000) would blow up to infinity.
    float specular = specular_norm * pow(clamp(dot(n, h), 0.0, 1.0), power) * fres * (1.0 - rough * 0.7);
    light += u_light_color[i] * att * sh * ndl * (base.rgb + vec3(specular));
#endif
  }
  vec3 c = light + u_emission;
  if (u_fog_mode != 0) {
    float dist = length(to_eye);
    float f = 1.0;
    if (u_fog_mode == 1) f = (u_fog_end - dist) / max(u_fog_end - u_fog_start, 1e-4);
    else if (u_fog_mode == 2) f = exp(-u_fog_density * dist);
    else { float k = u_fog_density * dist; f = exp(-k * k); }
    c = mix(u_fog_color, c, clamp(f, 0.0, 1.0));
  }
  // Half floats end at 65504: a highlight beyond it would turn infinite in the target and
  // poison the post pass's arithmetic.
  o_color = vec4(min(c, vec3(1000.0)), base.a);
}
)";

// Shadow maps: depth only, but leaf cards cut their outline from the albedo's coverage.
constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in mat4 a_model;
uniform mat4 u_light_vp;
uniform vec2 u_uv_scale;
out vec2 v_uv;
invariant gl_Position;
void main() {
  v_uv = a_uv * u_uv_scale;
  vec4 w = a_model * vec4(a_pos, 1.0);
  gl_Position = u_light_vp * w;
}
)";

// Two builds: solid items get one without a discard, which keeps the early depth test.
constexpr const char* kDepthFragment = R"(
in vec2 v_uv;
uniform sampler2D u_albedo0;
void main() {
#if CUTOUT
  if (texture(u_albedo0, v_uv).a < 0.5) discard;
#endif
}
)";

// The baseline the renderer is measured against: the same instances, one flat colour.
constexpr const char* kBareVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 4) in mat4 a_model;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * a_model * vec4(a_pos, 1.0); }
)";

constexpr const char* kBareFragment = R"(#version 330 core
out vec4 o_color;
void main() { o_color = vec4(0.5, 0.5, 0.5, 1.0); }
)";

// Makes one triangle that covers the screen out of the vertex number alone. Vertices 0, 1 and 2
// land at (-1, -1), (3, -1) and (-1, 3), and the visible part gets texture coordinates from 0 to
// 1.
constexpr const char* kPostVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The colour work is linear but for a scalar per pixel (exposure adaptation, vignettes) and
// the contrast's shift: the night grade, exposure, contrast, saturation and colour filter come
// in one matrix and one offset, made on the CPU (a software rasteriser pays every operation
// here for every window pixel).
constexpr const char* kPostFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_scene;
uniform int u_effects;
uniform float u_vignette;
uniform float u_grain;
uniform mat3 u_color_matrix;
uniform vec3 u_color_offset;
uniform float u_time;
uniform float u_exposure;  // the eyes' adaptation to the view's mean brightness (see read_average)
uniform vec3 u_look_vignette;  // the grade's vignette: its edge's start and end, its depth
uniform float u_aspect;
out vec4 o_color;
void main() {
  vec3 c = textureLod(u_scene, v_uv, 0.0).rgb;
  float k = u_exposure;
  vec2 centred = (v_uv - 0.5) * vec2(u_aspect, 1.0);
  float r = length(centred) / (0.5 * length(vec2(u_aspect, 1.0)));
  if (u_look_vignette.z > 0.0) k *= 1.0 - smoothstep(u_look_vignette.x, u_look_vignette.y, r) * u_look_vignette.z;
  c = u_color_matrix * (c * k) + u_color_offset;
  if (u_effects != 0) {
    c *= 1.0 - u_vignette * smoothstep(0.3, 1.0, r);
    // Grain from an integer hash of the pixel and the frame: a software rasteriser works out
    // sin() as a long polynomial for every pixel.
    uvec2 px = uvec2(gl_FragCoord.xy);
    uint h = px.x * 1973u + px.y * 9277u + uint(u_time * 60.0) * 26699u;
    h = (h ^ (h >> 13u)) * 0x5bd1e995u;
    h ^= h >> 15u;
    float noise = float(h & 0xffffu) * (1.0 / 65535.0);
    c += (noise - 0.5) * u_grain;
  }
  // The scene was lit in linear terms; the screen shows it encoded: x^(1/2.2) as
  // 0.033444 x^0.25 + 1.241109 x^0.5 - 0.415356 x^0.75 + 0.141228 x, two square roots in
  // place of pow()'s logarithm and exponential for each of the window's pixels, within an
  // eighth of an 8-bit level of it.
  c = clamp(c, 0.0, 1.0);
  vec3 s = sqrt(c), q = sqrt(s);
  o_color = vec4(q * (0.033444 - 0.415356 * s) + s * (1.241109 + 0.141228 * s), 1.0);
}
)";

// The scene's mean brightness in two steps: this pass draws it an eighth the size (each
// texel four filtered taps spread over its 8 x 8 block), and the CPU averages that small
// picture (see read_average).
constexpr const char* kReduceFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_scene;
uniform vec2 u_texel;
out vec4 o_color;
void main() {
  vec2 d = u_texel * 2.0;
  vec3 c = textureLod(u_scene, v_uv + vec2(-d.x, -d.y), 0.0).rgb + textureLod(u_scene, v_uv + vec2(d.x, -d.y), 0.0).rgb +
           textureLod(u_scene, v_uv + vec2(-d.x, d.y), 0.0).rgb + textureLod(u_scene, v_uv + vec2(d.x, d.y), 0.0).rgb;
  o_color = vec4(c * 0.25, 1.0);
}
)";

void upload(unsigned vbo, unsigned ebo, const Mesh& m, const std::vector<std::uint32_t>& indices) {
  std::vector<float> data;
  data.reserve(m.positions.size() * 12);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3& p = m.positions[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : vec::up;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1, 0, 0, 0);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
}

// A big mesh (a terrain) is seldom all in view: its triangles are sorted into a grid of
// chunks over its ground plan, each with a sphere around it, so a pass draws only the
// chunks inside its view. Smaller meshes stay whole. The chunks are small (the match's
// ground: ten metres a side) because each is also lit only by the lights that reach it.
constexpr std::size_t kChunkedTriangles = 8192;
// A single object longer than two slabs and of at most this many indices is lit in slabs.
constexpr int kSlicedIndices = 256;
constexpr float kSlabM = 10.0f;
constexpr int kMaxSlabs = 32;
constexpr int kChunkGrid = 32;

std::vector<std::uint32_t> chunk_indices(const Mesh& m, std::vector<MeshChunk>& chunks) {
  chunks.clear();
  std::size_t tris = m.indices.size() / 3;
  if (tris < kChunkedTriangles) return m.indices;
  Bounds b = m.bounds();
  Vec3 size = glm::max(b.size(), Vec3(1e-4f));
  auto cell_of = [&](std::size_t t) {
    Vec3 c =
        (m.positions[m.indices[t * 3]] + m.positions[m.indices[t * 3 + 1]] + m.positions[m.indices[t * 3 + 2]]) / 3.0f;
    int cx = std::clamp(static_cast<int>((c.x - b.min.x) / size.x * kChunkGrid), 0, kChunkGrid - 1);
    int cz = std::clamp(static_cast<int>((c.z - b.min.z) / size.z * kChunkGrid), 0, kChunkGrid - 1);
    return cz * kChunkGrid + cx;
  };
  std::vector<std::vector<std::size_t>> cells(kChunkGrid * kChunkGrid);
  for (std::size_t t = 0; t < tris; ++t) cells[static_cast<std::size_t>(cell_of(t))].push_back(t);
  std::vector<std::uint32_t> out;
  out.reserve(tris * 3);
  for (const auto& cell : cells) {
    if (cell.empty()) continue;
    MeshChunk c;
    c.first = static_cast<int>(out.size());
    Vec3 lo(1e30f), hi(-1e30f);
    for (std::size_t t : cell)
      for (int k = 0; k < 3; ++k) {
        std::uint32_t i = m.indices[t * 3 + static_cast<std::size_t>(k)];
        out.push_back(i);
        lo = glm::min(lo, m.positions[i]);
        hi = glm::max(hi, m.positions[i]);
      }
    c.count = static_cast<int>(out.size()) - c.first;
    c.center = (lo + hi) * 0.5f;
    c.radius = glm::length(hi - lo) * 0.5f;
    chunks.push_back(c);
  }
  return out;
}

bool sphere_inside(const std::array<Vec4, 6>& planes, const Vec3& center, float radius) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
  return true;
}

// The six planes of a view-projection's clip volume, each (normal, offset) with the inside
// where dot(normal, p) + offset >= 0, normals of unit length.
std::array<Vec4, 6> frustum_planes(const Mat4& m) {
  Vec4 row[4];
  for (int r = 0; r < 4; ++r) row[r] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  std::array<Vec4, 6> planes = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                                row[3] - row[1], row[3] + row[2], row[3] - row[2]};
  for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  return planes;
}

// lookAt breaks down when the direction is parallel to up. A light within about 8 degrees of
// straight up or down therefore uses Z as its up vector.
Mat4 light_look(const Vec3& eye, const Vec3& dir) {
  Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  return glm::lookAt(eye, eye + dir, up);
}

// A colour as authored (as it looks on screen) in linear terms.
Vec3 linear(const Vec3& c) {
  return {std::pow(std::max(c.r, 0.0f), 2.2f), std::pow(std::max(c.g, 0.0f), 2.2f),
          std::pow(std::max(c.b, 0.0f), 2.2f)};
}

bool see_through(const Material& m) { return m.color.a < 0.999f && !m.alpha_cutout; }

// Items that may share one instanced draw: the same mesh and everything the shader reads.
bool same_batch(const DrawItem& a, const DrawItem& b) {
  const Material &x = a.material, &y = b.material;
  return a.mesh == b.mesh && a.receives_shadows == b.receives_shadows && a.casts_shadows == b.casts_shadows &&
         x.color == y.color && x.emission_color == y.emission_color && x.texture_scale == y.texture_scale &&
         x.roughness == y.roughness && x.alpha_cutout == y.alpha_cutout && x.world_uv == y.world_uv &&
         x.name == y.name && x.main_texture == y.main_texture && x.layer1 == y.layer1 && x.layer2 == y.layer2;
}

bool batch_less(const DrawItem* a, const DrawItem* b) {
  if (a->mesh != b->mesh) return std::less<const Mesh*>()(a->mesh.get(), b->mesh.get());
  const Material &x = a->material, &y = b->material;
  if (x.name != y.name) return x.name < y.name;
  if (x.main_texture != y.main_texture) return x.main_texture < y.main_texture;
  if (a->receives_shadows != b->receives_shadows) return a->receives_shadows;
  if (a->casts_shadows != b->casts_shadows) return a->casts_shadows;
  auto key = [](const Material& m) {
    return std::make_tuple(m.color.r, m.color.g, m.color.b, m.color.a, m.emission_color.r, m.emission_color.g,
                           m.emission_color.b, m.texture_scale.x, m.texture_scale.y, m.roughness, m.alpha_cutout,
                           m.world_uv, m.layer1, m.layer2);
  };
  return key(x) < key(y);
}

}  // namespace

hw::Expected<std::unique_ptr<SceneRenderer>, std::string> SceneRenderer::create(std::string texture_dir) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer(std::move(texture_dir)));
  auto ok = r->init();
  if (!ok) return hw::Unexpected(ok.error());
  return r;
}

hw::Expected<void, std::string> SceneRenderer::init() {
  auto lit = build_lit(1, 0, 2, false, false);
  if (!lit) return hw::Unexpected(lit.error());
  auto depth =
      GlProgram::build("depth", kDepthVertex, std::string("#version 330 core\n#define CUTOUT 0\n") + kDepthFragment);
  if (!depth) return hw::Unexpected(depth.error());
  auto depth_cutout = GlProgram::build("depth cut-out", kDepthVertex,
                                       std::string("#version 330 core\n#define CUTOUT 1\n") + kDepthFragment);
  if (!depth_cutout) return hw::Unexpected(depth_cutout.error());
  auto bare = GlProgram::build("bare", kBareVertex, kBareFragment);
  if (!bare) return hw::Unexpected(bare.error());
  auto post = GlProgram::build("post", kPostVertex, kPostFragment);
  if (!post) return hw::Unexpected(post.error());
  auto reduce = GlProgram::build("average", kPostVertex, kReduceFragment);
  if (!reduce) return hw::Unexpected(reduce.error());
  reduce_ = std::move(*reduce);
  GlProgram& first = lit_variants_[kFirstLit];
  first = std::move(*lit);
  lit_ = &first;
  depth_ = std::move(*depth);
  depth_cutout_ = std::move(*depth_cutout);
  bare_ = std::move(*bare);
  post_ = std::move(*post);
  glGenVertexArrays(1, &empty_vao_);
  glGenBuffers(1, &instance_vbo_);
  // Without skinning bodies stand in their bind pose; the scene still draws.
  if (auto skinned = SkinnedRenderer::create()) skinned_ = std::move(*skinned);
  auto one_texel = [](unsigned& id, std::array<unsigned char, 4> px) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  };
  // A white texel stands in for "no texture" and a flat one for "no normal map", so one
  // shader serves every material.
  one_texel(white_, {255, 255, 255, 255});
  one_texel(flat_normal_, {128, 128, 255, 217});
  // Shadow maps not drawn this frame still need a depth texture bound to their sampler.
  for (int i = 0; i < kMaxShadowMaps; ++i) ensure_shadow_target(i, 16);
  return {};
}

SceneRenderer::~SceneRenderer() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  for (auto& [k, m] : gpu_materials_) {
    if (m.albedo) glDeleteTextures(1, &m.albedo);
    if (m.normal) glDeleteTextures(1, &m.normal);
  }
  if (white_) glDeleteTextures(1, &white_);
  if (flat_normal_) glDeleteTextures(1, &flat_normal_);
  if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
  if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
  if (scene_.fbo) {
    glDeleteFramebuffers(1, &scene_.fbo);
    glDeleteTextures(1, &scene_.color);
    glDeleteRenderbuffers(1, &scene_.depth);
  }
  if (average_.fbo) {
    glDeleteFramebuffers(1, &average_.fbo);
    glDeleteTextures(1, &average_.color);
  }
  for (ShadowMap& sm : shadow_maps_) {
    if (sm.fbo) glDeleteFramebuffers(1, &sm.fbo);
    if (sm.tex) glDeleteTextures(1, &sm.tex);
  }
}

hw::Expected<GlProgram, std::string> SceneRenderer::build_lit(int lights, int shadow_maps, int detail, bool layered,
                                                              bool clipped) {
  std::string source = "#version 330 core\n#define LIGHT_COUNT " + std::to_string(lights) + "\n#define SHADOW_MAPS " +
                       std::to_string(shadow_maps) + "\n#define DETAIL " + std::to_string(detail) +
                       "\n#define LAYERS " + (layered ? "1" : "0") + "\n" + kLitFragment;
  std::string vertex = std::string("#version 330 core\n#define CLIP ") + (clipped ? "1" : "0") + "\n" + kLitVertex;
  return GlProgram::build("lit", vertex, source);
}

GlProgram* SceneRenderer::lit_program(World& world, int lights, int shadow_maps, int detail, bool layered,
                                      bool clipped) {
  lights = std::clamp(lights, 0, kMaxLights);
  shadow_maps = std::clamp(shadow_maps, 0, std::min(lights, kMaxShadowMaps));
  detail = std::clamp(detail, 0, 2);
  GlProgram& slot = lit_variants_[static_cast<std::size_t>(
      ((((clipped ? 3 : 0) + detail) * 2 + (layered ? 1 : 0)) * (kMaxShadowMaps + 1) + shadow_maps) * (kMaxLights + 1) +
      lights)];
  if (!slot.id()) {
    auto built = build_lit(lights, shadow_maps, detail, layered, clipped);
    if (!built) {
      world.log().error(logcat::render, built.error());
      // The one built at start (it shades with one light): a scene still draws.
      return &lit_variants_[kFirstLit];
    }
    slot = std::move(*built);
  }
  return &slot;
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
  upload(g.vbo, g.ebo, *m, chunk_indices(*m, g.chunks));
  constexpr GLsizei stride = 12 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(static_cast<GLuint>(4 + c));
    glVertexAttribDivisor(static_cast<GLuint>(4 + c), 1);
  }
  glBindVertexArray(0);
  return meshes_[m.get()] = g;
}

// A skinned body draws the vertices its skinning wrote this frame; anything else its mesh.
const SceneRenderer::GpuMesh& SceneRenderer::item_mesh(const DrawItem& item) {
  SkinnedRenderer::Draw d;
  if (!skinned_ || !skinned_->find(item, d)) return mesh(item.mesh);
  skinned_gpu_.vao = d.vao;
  skinned_gpu_.vbo = d.vbo;
  skinned_gpu_.ebo = d.ebo;
  skinned_gpu_.index_count = d.index_count;
  return skinned_gpu_;
}

void SceneRenderer::bind_instances(const GpuMesh& g, std::size_t first) {
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(static_cast<GLuint>(4 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(first * sizeof(Mat4) + static_cast<std::size_t>(c) * sizeof(Vec4)));
}

long long SceneRenderer::draw_copies(const GpuMesh& g, std::size_t first, int count, const std::array<Vec4, 6>& planes,
                                     RenderStats& stats) {
  bind_instances(g, first);
  if (g.chunks.empty() || count != 1) {
    glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr, count);
    ++stats.draw_calls;
    return static_cast<long long>(g.index_count / 3) * count;
  }
  // One copy of a chunked mesh: the chunks in view, neighbours in one call.
  const Mat4& model = instance_data_[first];
  float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  long long triangles = 0;
  int run_first = 0, run_count = 0;
  auto flush = [&] {
    if (run_count == 0) return;
    glDrawElementsInstanced(GL_TRIANGLES, run_count, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(run_first) * sizeof(std::uint32_t)), 1);
    ++stats.draw_calls;
    triangles += run_count / 3;
    run_count = 0;
  };
  for (const MeshChunk& c : g.chunks) {
    if (!sphere_inside(planes, Vec3(model * Vec4(c.center, 1.0f)), c.radius * scale)) {
      flush();
      continue;
    }
    if (run_count == 0) run_first = c.first;
    run_count += c.count;
  }
  flush();
  return triangles;
}

// Frees the GPU copies of meshes whose last owner is gone. The cache holds weak handles, so it
// does not keep a mesh alive itself.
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

const SceneRenderer::GpuMaterial& SceneRenderer::material(World& world, const std::string& name) {
  auto it = gpu_materials_.find(name);
  if (it != gpu_materials_.end()) return it->second;
  GpuMaterial g;
  std::optional<content::MaterialTextures> made = content::cached_material(world.shared<content::ContentCache>(), name);
  if (made && made->albedo.width > 0 && made->normal_rough.width > 0) {
    float anisotropy = 1.0f;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
      float most = 1.0f;
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
      anisotropy = texture_anisotropy(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), most);
    }
    auto make = [anisotropy](const content::Image& img) {
      unsigned id = 0;
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      // Ground and walls are mostly seen at a slant; without anisotropic filtering their
      // texels smear into streaks along the view (below high quality the lit shader filters
      // without it).
      if (anisotropy > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
      return id;
    };
    g.albedo = make(made->albedo);
    g.normal = make(made->normal_rough);
  } else {
    world.log().warning(logcat::render,
                        "Material \"" + name + "\" is not a generated material; drawing the plain colour");
  }
  return gpu_materials_[name] = g;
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
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  // Half floats: the scene is lit in linear terms, which eight bits would band in the dark.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, scene_.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_.depth);

  // The small picture of the view's brightness (see kReduceFragment); mip levels give its mean.
  if (!average_.fbo) {
    glGenFramebuffers(1, &average_.fbo);
    glGenTextures(1, &average_.color);
  }
  average_.width = std::max(1, (w + 7) / 8);
  average_.height = std::max(1, (h + 7) / 8);
  average_.averaged = average_.pending = false;
  glBindTexture(GL_TEXTURE_2D, average_.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, average_.width, average_.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, average_.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, average_.color, 0);
}

void SceneRenderer::ensure_shadow_target(int index, int size) {
  ShadowMap& sm = shadow_maps_[static_cast<std::size_t>(index)];
  if (sm.fbo && sm.size == size) return;
  if (!sm.fbo) {
    glGenFramebuffers(1, &sm.fbo);
    glGenTextures(1, &sm.tex);
  }
  sm.size = size;
  glBindTexture(GL_TEXTURE_2D, sm.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, sm.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sm.tex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::prepare_batches(const RenderList& list) {
  // Opaque (and cut-out) items grouped by mesh and material, each group one instanced
  // draw; see-through ones one by one, far to near, so blending reads what is behind.
  opaque_.clear();
  clear_.clear();
  instance_data_.clear();
  instance_bounds_.clear();
  std::vector<const DrawItem*> solid, glass, skinned;
  for (const DrawItem& item : list.items)
    (skinned_ && skinned_->has(item) ? skinned : see_through(item.material) ? glass : solid).push_back(&item);
  std::stable_sort(solid.begin(), solid.end(), batch_less);
  auto depth_of = [&](const DrawItem* d) {
    return glm::dot(Vec3(d->model[3]) - list.camera.position, list.camera.forward);
  };
  std::stable_sort(glass.begin(), glass.end(),
                   [&](const DrawItem* a, const DrawItem* b) { return depth_of(a) > depth_of(b); });
  // Instances seen by the camera come first in a batch and the shadow-only ones after
  // them, so the camera draws a prefix and the shadow passes the whole run.
  // Within a batch the copies go near to far, so that the depth test rejects most of what
  // lies behind the first ones drawn.
  auto near_first = [&](const DrawItem* a, const DrawItem* b) {
    return glm::dot(a->center - list.camera.position, a->center - list.camera.position) <
           glm::dot(b->center - list.camera.position, b->center - list.camera.position);
  };
  auto push = [&](const DrawItem* d) {
    instance_data_.push_back(d->model);
    instance_bounds_.emplace_back(d->center, d->radius);
  };
  auto emit = [&](std::vector<Batch>& out, std::size_t from, std::size_t to, std::vector<const DrawItem*>& v) {
    std::sort(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to), near_first);
    Batch b;
    b.item = v[from];
    b.first = instance_data_.size();
    for (std::size_t i = from; i < to; ++i)
      if (v[i]->visible) push(v[i]);
    b.visible = static_cast<int>(instance_data_.size() - b.first);
    for (std::size_t i = from; i < to; ++i)
      if (!v[i]->visible && v[i]->casts_shadows) push(v[i]);
    b.count = static_cast<int>(instance_data_.size() - b.first);
    b.casters = 0;
    for (std::size_t i = from; i < to; ++i) b.casters += v[i]->casts_shadows ? 1 : 0;
    if (b.count > 0) out.push_back(b);
  };
  for (std::size_t i = 0; i < solid.size();) {
    std::size_t j = i + 1;
    while (j < solid.size() && same_batch(*solid[i], *solid[j])) ++j;
    emit(opaque_, i, j, solid);
    i = j;
  }
  // Skinned bodies share a bind mesh but not a pose: one draw each.
  for (std::size_t i = 0; i < skinned.size(); ++i) emit(opaque_, i, i + 1, skinned);
  for (std::size_t i = 0; i < glass.size(); ++i) emit(clear_, i, i + 1, glass);
}

void SceneRenderer::upload_instances() {
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_data_.size() * sizeof(Mat4)),
               instance_data_.empty() ? nullptr : instance_data_.data(), GL_STREAM_DRAW);
}

int SceneRenderer::plan_shadows(const RenderList& list, const QualityPreset& preset) {
  int maps = 0;
  for (int light_index : list.shadow_lights) {
    if (maps >= kMaxShadowMaps) break;
    const LightItem& l = list.lights[static_cast<std::size_t>(light_index)];
    Mat4 view, proj;
    // The flashlight's map is as sharp as the moon's over a far smaller area; half the
    // size does.
    int size = preset.shadow_map_size;
    if (l.type == LightType::Directional) {
      float r = preset.shadow_distance_m * 0.5f;
      Vec3 center = list.camera.position + list.camera.forward * r;
      // Snap the centre to whole texels of the map so the shadows' edges do not crawl
      // while the camera moves.
      Mat4 rot = light_look(Vec3(0), l.direction);
      Vec3 lc = Vec3(rot * Vec4(center, 1.0f));
      float texel = 2 * r / static_cast<float>(size);
      lc.x = std::floor(lc.x / texel) * texel;
      lc.y = std::floor(lc.y / texel) * texel;
      center = Vec3(glm::inverse(rot) * Vec4(lc, 1.0f));
      view = light_look(center - l.direction * (r * 3), l.direction);
      proj = glm::ortho(-r, r, -r, r, 0.05f, r * 6);
    } else {
      size = std::max(256, size / 2);
      view = light_look(l.position, l.direction);
      proj =
          glm::perspective(std::min(l.spot_angle_deg + 10.0f, 170.0f) * kDeg2Rad, 1.0f, 0.05f, std::max(l.range, 0.1f));
    }
    ShadowPlan& plan = shadow_plans_[static_cast<std::size_t>(maps)];
    plan.light_index = light_index;
    plan.size = size;
    plan.light_vp = proj * view;
    plan.draws.clear();
    light_shadow_[static_cast<std::size_t>(light_index)] = maps;
    // Only the casters inside the light's own frustum: the rest would be clipped away
    // after costing their vertices. Their copies go after the camera's in the buffer.
    std::array<Vec4, 6>& planes = shadow_planes_[static_cast<std::size_t>(maps)];
    planes = frustum_planes(plan.light_vp);
    for (const std::vector<Batch>* group : {&opaque_, &clear_})
      for (const Batch& b : *group) {
        if (b.casters == 0) continue;
        DepthDraw d{&b, instance_data_.size(), 0};
        // A skinned body moves its limbs beyond its bind pose's sphere; a margin keeps them.
        float margin = skinned_ && skinned_->has(*b.item) ? 0.5f : 0.0f;
        for (std::size_t k = b.first; k < b.first + static_cast<std::size_t>(b.count); ++k) {
          Vec4 sphere = instance_bounds_[k];
          if (!sphere_inside(planes, Vec3(sphere), sphere.w * 1.01f + margin)) continue;
          Mat4 model = instance_data_[k];
          instance_data_.push_back(model);
          ++d.count;
        }
        if (d.count > 0) plan.draws.push_back(d);
      }
    ++maps;
  }
  return maps;
}

void SceneRenderer::plan_lit_draws(const RenderList& list, int lights, int maps, const std::array<Vec4, 6>& view) {
  lit_opaque_.clear();
  lit_clear_.clear();
  for (Batch& b : opaque_) plan_lit_batch(b, lit_opaque_, list, lights, maps, view);
  for (Batch& b : clear_) plan_lit_batch(b, lit_clear_, list, lights, maps, view);
}

void SceneRenderer::plan_lit_batch(Batch& b, std::vector<LitDraw>& out, const RenderList& list, int lights, int maps,
                                   const std::array<Vec4, 6>& view) {
  if (b.visible == 0) return;
  const bool receives = b.item->receives_shadows;
  // A skinned body moves its limbs beyond its bind pose's sphere; a margin keeps them.
  const float margin = skinned_ && skinned_->has(*b.item) ? 0.5f : 0.0f;
  auto light_set = [&](const Vec3& center, float radius) {
    std::uint8_t reached = 0, shadowed = 0;
    radius += margin;
    for (int i = 0; i < lights; ++i) {
      if (!light_reaches(list.lights[static_cast<std::size_t>(i)], center, radius)) continue;
      reached = static_cast<std::uint8_t>(reached | 1u << i);
      // Outside a map's frustum its read finds nothing to shade with: the light is unshadowed there.
      int m = light_shadow_[static_cast<std::size_t>(i)];
      if (receives && m >= 0 && m < maps &&
          sphere_inside(shadow_planes_[static_cast<std::size_t>(m)], center, radius * 1.01f))
        shadowed = static_cast<std::uint8_t>(shadowed | 1u << i);
    }
    return std::pair{reached, shadowed};
  };
  const GpuMesh& g = item_mesh(*b.item);
  if (!g.chunks.empty() && b.visible == 1) {
    // One copy of a chunked mesh: its chunks in view, neighbours with the same lights in one draw.
    const Mat4& model = instance_data_[b.first];
    float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    LitDraw run;
    auto flush = [&] {
      if (run.chunk_end > run.chunk_begin) out.push_back(run);
      run.chunk_begin = run.chunk_end = 0;
    };
    for (int c = 0; c < static_cast<int>(g.chunks.size()); ++c) {
      const MeshChunk& chunk = g.chunks[static_cast<std::size_t>(c)];
      Vec3 center = Vec3(model * Vec4(chunk.center, 1.0f));
      if (!sphere_inside(view, center, chunk.radius * scale)) {
        flush();
        continue;
      }
      auto [reached, shadowed] = light_set(center, chunk.radius * scale);
      if (run.chunk_end > run.chunk_begin && (reached != run.lights || shadowed != run.shadowed)) flush();
      if (run.chunk_end == run.chunk_begin) run = LitDraw{&b, b.first, 1, c, c, reached, shadowed};
      run.chunk_end = c + 1;
    }
    flush();
    return;
  }
  // (Not see-through ones: their slabs' overlap would blend twice.)
  if (b.visible == 1 && g.chunks.empty() && !b.item->material.alpha_cutout && !see_through(b.item->material) &&
      margin == 0.0f && g.index_count <= kSlicedIndices) {
    // A long object of few triangles (a road, a wall along a yard): slabs across its longest
    // axis, each with the lights that reach it; neighbours with the same lights in one slab.
    const Mat4& model = instance_data_[b.first];
    Bounds local = b.item->mesh->bounds();
    Vec3 center = Vec3(model * Vec4(local.center(), 1.0f));
    Vec3 half = local.size() * 0.5f;
    std::array<Vec3, 3> axes = {Vec3(model[0]) * half.x, Vec3(model[1]) * half.y, Vec3(model[2]) * half.z};
    int longest = 0;
    for (int a = 1; a < 3; ++a)
      if (glm::length(axes[static_cast<std::size_t>(a)]) > glm::length(axes[static_cast<std::size_t>(longest)]))
        longest = a;
    float length = glm::length(axes[static_cast<std::size_t>(longest)]);  // half of it
    int slabs = std::min(static_cast<int>(std::ceil(2 * length / kSlabM)), kMaxSlabs);
    if (slabs > 1) {
      Vec3 along = axes[static_cast<std::size_t>(longest)] / length;
      float rest = 0;  // the slab's sphere: its half length and the other half axes
      for (int a = 0; a < 3; ++a)
        if (a != longest) rest += glm::dot(axes[static_cast<std::size_t>(a)], axes[static_cast<std::size_t>(a)]);
      float step = 2 * length / static_cast<float>(slabs);
      float radius = std::sqrt(step * step * 0.25f + rest) + 0.02f;  // and the overlap below
      float start = glm::dot(along, center) - length;                // where the object begins along the axis
      std::vector<LitDraw> runs;
      for (int k = 0; k < slabs; ++k) {
        Vec3 at = center + along * (-length + (static_cast<float>(k) + 0.5f) * step);
        if (!sphere_inside(view, at, radius)) continue;
        auto [reached, shadowed] = light_set(at, radius);
        if (!runs.empty() && runs.back().chunk_end == k && runs.back().lights == reached &&
            runs.back().shadowed == shadowed) {
          runs.back().chunk_end = k + 1;
          continue;
        }
        LitDraw d{&b, b.first, 1, k, k + 1, reached, shadowed};
        runs.push_back(d);
      }
      if (runs.size() > 1) {
        b.sliced = true;
        for (LitDraw& d : runs) {
          // Slabs overlap by a centimetre: clipped apart exactly at one plane, the two sides
          // could round to a hairline gap between them.
          float lo = start + static_cast<float>(d.chunk_begin) * step - 0.01f;
          float hi = start + static_cast<float>(d.chunk_end) * step + 0.01f;
          d.clip = {Vec4(along, -lo), Vec4(-along, hi)};
          d.clipped = true;
          d.counted = &d == &runs.front();
          d.chunk_begin = d.chunk_end = 0;
          out.push_back(d);
        }
        return;
      }
    }
  }
  // Copies grouped by their lights, near to far within a group as they came.
  struct Keyed {
    std::uint8_t reached, shadowed;
    std::size_t at;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<std::size_t>(b.visible));
  for (std::size_t k = b.first; k < b.first + static_cast<std::size_t>(b.visible); ++k) {
    auto [reached, shadowed] = light_set(Vec3(instance_bounds_[k]), instance_bounds_[k].w);
    keyed.push_back({reached, shadowed, k});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
    return (x.reached | x.shadowed << 8) < (y.reached | y.shadowed << 8);
  });
  std::vector<Mat4> models;
  std::vector<Vec4> bounds;
  models.reserve(keyed.size());
  bounds.reserve(keyed.size());
  for (const Keyed& k : keyed) {
    models.push_back(instance_data_[k.at]);
    bounds.push_back(instance_bounds_[k.at]);
  }
  std::copy(models.begin(), models.end(), instance_data_.begin() + static_cast<std::ptrdiff_t>(b.first));
  std::copy(bounds.begin(), bounds.end(), instance_bounds_.begin() + static_cast<std::ptrdiff_t>(b.first));
  for (std::size_t i = 0; i < keyed.size();) {
    std::size_t j = i + 1;
    while (j < keyed.size() && keyed[j].reached == keyed[i].reached && keyed[j].shadowed == keyed[i].shadowed) ++j;
    out.push_back(LitDraw{&b, b.first + i, static_cast<int>(j - i), 0, 0, keyed[i].reached, keyed[i].shadowed});
    i = j;
  }
}

long long SceneRenderer::draw_lit(const LitDraw& d, RenderStats& stats) {
  const GpuMesh& g = item_mesh(*d.batch->item);
  bind_instances(g, d.first);
  ++stats.draw_calls;
  if (d.clipped) {
    glUniform4fv(lit_->uniform("u_clip"), 2, glm::value_ptr(d.clip[0]));
    glEnable(GL_CLIP_DISTANCE0);
    glEnable(GL_CLIP_DISTANCE1);
    glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr, 1);
    glDisable(GL_CLIP_DISTANCE0);
    glDisable(GL_CLIP_DISTANCE1);
    return d.counted ? g.index_count / 3 : 0;
  }
  if (d.chunk_end <= d.chunk_begin) {
    glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr, d.count);
    return static_cast<long long>(g.index_count / 3) * d.count;
  }
  // The chunks lie one after another in the index buffer.
  const MeshChunk& a = g.chunks[static_cast<std::size_t>(d.chunk_begin)];
  const MeshChunk& z = g.chunks[static_cast<std::size_t>(d.chunk_end - 1)];
  int indices = z.first + z.count - a.first;
  glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<std::size_t>(a.first) * sizeof(std::uint32_t)), 1);
  return indices / 3;
}

void SceneRenderer::shadow_passes(World& world, int maps, Mat4* out_matrices, RenderStats& stats) {
  for (int i = 0; i < maps; ++i) {
    const ShadowPlan& plan = shadow_plans_[static_cast<std::size_t>(i)];
    ensure_shadow_target(i, plan.size);
    ShadowMap& sm = shadow_maps_[static_cast<std::size_t>(i)];
    glBindFramebuffer(GL_FRAMEBUFFER, sm.fbo);
    glViewport(0, 0, plan.size, plan.size);
    glDisable(GL_SCISSOR_TEST);
    // Depth is only written while the depth test is on.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    depth_batches(world, plan.light_vp, plan.draws, stats, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Clip space to texture space: [-1, 1] to [0, 1].
    Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    out_matrices[i] = bias * plan.light_vp;
  }
  glBindVertexArray(0);
}

bool SceneRenderer::closed_outward(const std::shared_ptr<const Mesh>& m) {
  auto it = closed_.find(m.get());
  if (it != closed_.end() && it->second.first.lock() == m) return it->second.second;
  bool closed = m->closed_outward();
  closed_[m.get()] = {m, closed};
  return closed;
}

void SceneRenderer::depth_batches(World& world, const Mat4& view_proj, const std::vector<DepthDraw>& draws,
                                  RenderStats& stats, bool cull_closed) {
  std::array<Vec4, 6> planes = frustum_planes(view_proj);
  // Solid items first, with the program that keeps the early depth test; cut-out cards
  // after them, where the solids in front already reject most of their pixels.
  for (bool cutout : {false, true}) {
    GlProgram& p = cutout ? depth_cutout_ : depth_;
    bool bound = false;
    for (const DepthDraw& d : draws) {
      const Material& m = d.batch->item->material;
      if (d.count == 0 || m.alpha_cutout != cutout) continue;
      if (!bound) {
        glUseProgram(p.id());
        glUniformMatrix4fv(p.uniform("u_light_vp"), 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform1i(p.uniform("u_albedo0"), 0);
        glActiveTexture(GL_TEXTURE0);
        bound = true;
      }
      if (cutout) {
        glUniform2fv(p.uniform("u_uv_scale"), 1, glm::value_ptr(m.texture_scale));
        glBindTexture(GL_TEXTURE_2D,
                      m.name.empty() ? texture(m.main_texture, world.log()) : material(world, m.name).albedo);
      }
      // A shadow map needs only the surfaces nearest the light: of a closed mesh seen from
      // outside, its front faces, which hide the rest (the back faces cost setting up and
      // sorting into tiles for nothing). Copies mirrored otherwise than the rest keep both.
      int facing = 0;
      if (cull_closed && closed_outward(d.batch->item->mesh)) {
        for (std::size_t k = d.first; k < d.first + static_cast<std::size_t>(d.count); ++k) {
          float det = glm::determinant(glm::mat3(instance_data_[k]));
          int sign = det > 0 ? 1 : det < 0 ? -1 : 0;
          if (sign == 0 || (facing != 0 && sign != facing)) {
            facing = 0;
            break;
          }
          facing = sign;
        }
      }
      if (facing != 0) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Front faces wind clockwise in the engine's left-handed space, which comes out
        // counter-clockwise on screen; a mirroring model turns them round.
        glFrontFace(facing > 0 ? GL_CCW : GL_CW);
      }
      draw_copies(item_mesh(*d.batch->item), d.first, d.count, planes, stats);
      if (facing != 0) glDisable(GL_CULL_FACE);
    }
  }
}

void SceneRenderer::bind_material(World& world, const Material& m) {
  const std::string* names[3] = {&m.name, &m.layer1, &m.layer2};
  int layers = 1;
  bool maps = false;
  for (int i = 0; i < 3; ++i) {
    unsigned albedo = white_, normal = flat_normal_;
    if (i == 0 && m.name.empty()) {
      albedo = texture(m.main_texture, world.log());
    } else if (!names[i]->empty()) {
      const GpuMaterial& g = material(world, *names[i]);
      if (g.albedo) {
        albedo = g.albedo;
        normal = g.normal;
        maps = true;
      }
      if (i > 0) layers = i + 1;
    }
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kAlbedoUnit[i]));
    glBindTexture(GL_TEXTURE_2D, albedo);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kNormalUnit[i]));
    glBindTexture(GL_TEXTURE_2D, normal);
  }
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(lit_->uniform("u_layers"), layers);
  glUniform1i(lit_->uniform("u_has_maps"), maps ? 1 : 0);
  glUniform1f(lit_->uniform("u_roughness"), clamp(m.roughness, 0.04f, 1.0f));
  glUniform1i(lit_->uniform("u_cutout"), m.alpha_cutout ? 1 : 0);
  glUniform1i(lit_->uniform("u_world_uv"), m.world_uv ? 1 : 0);
  Vec3 color = linear(Vec3(m.color));
  glUniform4f(lit_->uniform("u_color"), color.r, color.g, color.b, m.color.a);
  glUniform3fv(lit_->uniform("u_emission"), 1, glm::value_ptr(linear(Vec3(m.emission_color))));
  glUniform2fv(lit_->uniform("u_uv_scale"), 1, glm::value_ptr(m.texture_scale));
}

void SceneRenderer::draw_camera(World& world, const RenderList& list, int vx, int vy, int vw, int vh, bool clear_color,
                                RenderStats& stats) {
  const GraphicsSettings& graphics = world.app().graphics;
  QualityPreset preset = quality_preset(graphics.quality_level());
  prepare_batches(list);
  light_shadow_.assign(list.lights.size(), -1);
  Mat4 shadow_matrices[kMaxShadowMaps] = {Mat4(0.0f), Mat4(0.0f), Mat4(0.0f)};
  int maps = list.shadows ? plan_shadows(list, preset) : 0;
  Mat4 vp = list.camera.projection * list.camera.view;
  plan_lit_draws(list, std::min(static_cast<int>(list.lights.size()), kMaxLights), maps, frustum_planes(vp));
  upload_instances();
  stats.shadows = stats.shadows || maps > 0;
  stats.shadow_maps = std::max(stats.shadow_maps, maps);
  auto scene_state = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  };
  scene_state();
  const RenderSettings& rs = list.settings;
  if (clear_color) {
    // Linear, like everything drawn into the scene target; the post pass encodes it back.
    Vec3 background = linear(Vec3(rs.background_color));
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  const int count = std::min(static_cast<int>(list.lights.size()), kMaxLights);
  // Quality 0 draws no full depth pre-pass: the vertex stage is its greatest cost, and near
  // to far order lets the early depth test reject most hidden pixels anyway.
  const int quality = graphics.quality_level();
  const bool prepass = quality > 0;
  // Each light's uniforms, gathered once; a draw uploads those of its own lights.
  std::array<int, kMaxLights> types{};
  std::array<Vec3, kMaxLights> pos{}, dir{}, col{};
  std::array<float, kMaxLights> range{};
  std::array<Vec2, kMaxLights> cone{};
  for (int i = 0; i < count; ++i) {
    const LightItem& l = list.lights[static_cast<std::size_t>(i)];
    auto k = static_cast<std::size_t>(i);
    types[k] = l.type == LightType::Directional ? 0 : l.type == LightType::Point ? 1 : 2;
    pos[k] = l.position;
    dir[k] = l.direction;
    col[k] = l.color;
    range[k] = l.range;
    float half = l.spot_angle_deg * 0.5f * kDeg2Rad;
    // A soft rim: full light inside 80 % of the half angle, none outside it.
    cone[k] = Vec2(std::cos(half), std::cos(half * 0.8f));
  }
  // Everything a lit program reads that stays the same for the whole camera.
  auto frame_uniforms = [&] {
    glUniformMatrix4fv(lit_->uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(lit_->uniform("u_eye"), 1, glm::value_ptr(list.camera.position));
    glUniform3fv(lit_->uniform("u_ambient"), 1, glm::value_ptr(rs.ambient_light));
    int fog_mode = !rs.fog ? 0 : rs.fog_mode == FogMode::Linear ? 1 : rs.fog_mode == FogMode::Exponential ? 2 : 3;
    glUniform1i(lit_->uniform("u_fog_mode"), fog_mode);
    glUniform3fv(lit_->uniform("u_fog_color"), 1, glm::value_ptr(linear(rs.fog_color)));
    glUniform1f(lit_->uniform("u_fog_density"), rs.fog_density);
    glUniform1f(lit_->uniform("u_fog_start"), rs.fog_start_distance);
    glUniform1f(lit_->uniform("u_fog_end"), rs.fog_end_distance);
    const char* samplers[kMaxShadowMaps] = {"u_shadow0", "u_shadow1", "u_shadow2"};
    for (int i = 0; i < kMaxShadowMaps; ++i) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kShadowUnit + i));
      glBindTexture(GL_TEXTURE_2D, shadow_maps_[static_cast<std::size_t>(i)].tex);
      glUniform1i(lit_->uniform(samplers[i]), kShadowUnit + i);
    }
    const char* albedo_names[3] = {"u_albedo0", "u_albedo1", "u_albedo2"};
    const char* normal_names[3] = {"u_normal0", "u_normal1", "u_normal2"};
    for (int i = 0; i < 3; ++i) {
      glUniform1i(lit_->uniform(albedo_names[i]), kAlbedoUnit[i]);
      glUniform1i(lit_->uniform(normal_names[i]), kNormalUnit[i]);
    }
    glActiveTexture(GL_TEXTURE0);
  };
  // A draw's lights in the order its program reads them: those reading a shadow map first,
  // in the maps' order (the shader's light i reads its map slot i), then the rest.
  auto light_uniforms = [&](std::uint8_t lights, std::uint8_t shadowed) {
    std::array<int, kMaxLights> t{};
    std::array<Vec3, kMaxLights> p{}, d{}, c{};
    std::array<float, kMaxLights> r{};
    std::array<Vec2, kMaxLights> k{};
    std::array<Mat4, kMaxShadowMaps> matrices{Mat4(0.0f), Mat4(0.0f), Mat4(0.0f)};
    std::array<float, kMaxShadowMaps> texels{1, 1, 1};
    const char* samplers[kMaxShadowMaps] = {"u_shadow0", "u_shadow1", "u_shadow2"};
    std::size_t n = 0, slot = 0;
    auto add = [&](int i) {
      auto s = static_cast<std::size_t>(i);
      t[n] = types[s];
      p[n] = pos[s];
      d[n] = dir[s];
      c[n] = col[s];
      r[n] = range[s];
      k[n] = cone[s];
      ++n;
    };
    for (int m = 0; m < maps; ++m)
      for (int i = 0; i < count; ++i)
        if ((shadowed >> i & 1) && light_shadow_[static_cast<std::size_t>(i)] == m) {
          add(i);
          const ShadowMap& sm = shadow_maps_[static_cast<std::size_t>(m)];
          matrices[slot] = shadow_matrices[m];
          texels[slot] = 1.0f / static_cast<float>(std::max(sm.size, 1));
          glUniform1i(lit_->uniform(samplers[slot]), kShadowUnit + m);
          ++slot;
        }
    for (int i = 0; i < count; ++i)
      if ((lights >> i & 1) && !(shadowed >> i & 1)) add(i);
    glUniformMatrix4fv(lit_->uniform("u_shadow_matrix"), kMaxShadowMaps, GL_FALSE, glm::value_ptr(matrices[0]));
    glUniform1fv(lit_->uniform("u_shadow_texel"), kMaxShadowMaps, texels.data());
    if (n == 0) return;
    auto len = static_cast<GLsizei>(n);
    glUniform1iv(lit_->uniform("u_light_type"), len, t.data());
    glUniform3fv(lit_->uniform("u_light_pos"), len, glm::value_ptr(p[0]));
    glUniform3fv(lit_->uniform("u_light_dir"), len, glm::value_ptr(d[0]));
    glUniform3fv(lit_->uniform("u_light_color"), len, glm::value_ptr(c[0]));
    glUniform1fv(lit_->uniform("u_light_range"), len, r.data());
    glUniform2fv(lit_->uniform("u_light_cone"), len, glm::value_ptr(k[0]));
  };
  // Quality 0 shades without normal maps and highlights, with single shadow taps; only
  // quality 2 filters anisotropically. A blended material (the ground's layers) has a build
  // of its own. Each program gets the camera's uniforms when first used, and a draw's
  // lights when they differ from those it holds.
  struct Ready {
    GlProgram* program;
    int lights;  // the light set it holds (lights | shadowed << 8), -1 none yet
  };
  std::vector<Ready> ready;
  auto use_for = [&](const LitDraw& d) {
    const Material& m = d.batch->item->material;
    int n = std::popcount(d.lights), shadows = std::popcount(d.shadowed);
    GlProgram* p = lit_program(world, n, shadows, quality, !(m.layer1.empty() && m.layer2.empty()), d.clipped);
    if (p != lit_) {
      lit_ = p;
      glUseProgram(lit_->id());
    }
    auto it = std::find_if(ready.begin(), ready.end(), [&](const Ready& r) { return r.program == p; });
    if (it == ready.end()) {
      frame_uniforms();
      it = ready.insert(ready.end(), Ready{p, -1});
    }
    int key = d.lights | d.shadowed << 8;
    if (it->lights != key) {
      light_uniforms(d.lights, d.shadowed);
      it->lights = key;
    }
  };
  lit_ = nullptr;

  // Depth first, with the cheap depth programs (cut-out cards test their coverage): the lit
  // pass then shades each pixel once, not once per leaf card or wall behind it. Without
  // the full pre-pass only the cut-out cards go first: few vertices, and the most overdraw.
  std::vector<DepthDraw> first_depth;
  for (const Batch& b : opaque_)
    if (b.visible > 0 && !b.sliced && (prepass || b.item->material.alpha_cutout))
      first_depth.push_back({&b, b.first, b.visible});
  if (!first_depth.empty()) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    depth_batches(world, vp, first_depth, stats);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    lit_ = nullptr;  // the depth programs took its place
    glFlush();
  }
  // A software rasteriser starts on what was flushed while this thread goes on working out
  // the vertices of what follows, but the first draw that reads a shadow map waits until
  // everything flushed before it is rasterised. So the pre-pass goes first and is
  // rasterised while this thread works out the shadow maps' vertices, and the lit pass's
  // first draws (see below) while their rasterisation finishes.
  shadow_passes(world, maps, shadow_matrices, stats);
  if (maps > 0) glFlush();
  scene_state();
  std::vector<const LitDraw*> opaque;
  for (const LitDraw& d : lit_opaque_) opaque.push_back(&d);
  if (!prepass) {
    // Near to far by each draw's nearest copy (they come near to far within a draw). Before
    // them the draws of few vertices and many pixels, the big chunked mesh (the ground) and
    // the cut-out cards of the pre-pass: they keep the rasteriser busy while this thread
    // works out the vertices of the many-vertex rest, where last they would leave the whole
    // frame waiting for their pixels at the end (though the solids would hide some of them).
    auto key = [&](const LitDraw* d) {
      if (d->batch->item->material.alpha_cutout) return -0.5f;
      if (d->chunk_end > d->chunk_begin) return -1.0f;
      Vec3 v = Vec3(instance_bounds_[d->first]) - list.camera.position;
      return glm::dot(v, v);
    };
    std::stable_sort(opaque.begin(), opaque.end(), [&](const LitDraw* a, const LitDraw* b) { return key(a) < key(b); });
  }
  const Batch* bound = nullptr;
  const GlProgram* bound_for = nullptr;
  auto material_for = [&](const LitDraw& d) {
    // A batch split by its lights binds its material once per program.
    if (bound == d.batch && bound_for == lit_) return;
    bind_material(world, d.batch->item->material);
    bound = d.batch;
    bound_for = lit_;
  };
  std::size_t drawn = 0;
  for (const LitDraw* d : opaque) {
    ++drawn;
    if (drawn == opaque.size() / 2) glFlush();
    // What the pre-pass drew is drawn exactly where its depth stayed (cut-out cards only
    // inside their outline); the rest is depth-tested and written as usual.
    bool in_prepass = !d->batch->sliced && (prepass || d->batch->item->material.alpha_cutout);
    glDepthFunc(in_prepass ? GL_EQUAL : GL_LEQUAL);
    glDepthMask(in_prepass ? GL_FALSE : GL_TRUE);
    use_for(*d);
    material_for(*d);
    stats.triangles += draw_lit(*d, stats);
  }
  // See-through surfaces blend over what lies behind them and hide nothing.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  for (const LitDraw& d : lit_clear_) {
    use_for(d);
    material_for(d);
    stats.triangles += draw_lit(d, stats);
  }
  for (const std::vector<Batch>* group : {&opaque_, &clear_})
    for (const Batch& b : *group) stats.items += b.visible;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  stats.lights += count;
}

// Projects the labels of one camera to window pixels and appends those worth drawing to texts_.
// The rectangle arrives in scene target pixels; `scale` is the target's size relative to the
// window.
void SceneRenderer::collect_texts(const RenderList& list, float vx, float vy, float vw, float vh, int window_h,
                                  float scale) {
  Mat4 vp = list.camera.projection * list.camera.view;
  for (const TextItem& t : list.texts) {
    Vec4 clip = vp * Vec4(t.position, 1.0f);
    // For a perspective camera w is the depth in front of it. Labels behind the camera or closer
    // than the near plane would come out mirrored or huge after the division.
    if (clip.w <= list.camera.near_m) continue;
    Vec3 ndc = Vec3(clip) / clip.w;
    // The visible range is -1 to 1. The extra 0.2 keeps a label whose anchor is just off screen
    // but whose text may reach in.
    if (ndc.x < -1.2f || ndc.x > 1.2f || ndc.y < -1.2f || ndc.y > 1.2f) continue;
    // Window pixels (the scene target may be scaled down; texts stay sharp at full size).
    float px = (vx + (ndc.x + 1) * 0.5f * vw) / scale;
    // At scale 0.5, the middle of a 360 pixel high viewport at vy 0 is 180, which becomes window
    // pixel 360.
    float py = (vy + (ndc.y + 1) * 0.5f * vh) / scale;
    // 2 * w * tan_half_fov is the height in metres visible at that depth. A 0.5 m text 10 m away,
    // with a tangent of 0.5 and 1000 window pixels, comes to 50 pixels.
    float size = t.size_m * (vh / scale) / (2.0f * clip.w * list.camera.tan_half_fov);
    if (size < 4.0f) continue;
    // py counts from the bottom and the stored position from the top, hence the flip. The depth is
    // kept for sorting in render().
    texts_.push_back({t.text, {px, static_cast<float>(window_h) - py}, std::min(size, 200.0f), t.color, clip.w});
  }
}

void SceneRenderer::post_pass(const PostEffectSettings* fx, const RenderSettings& look, int width, int height,
                              float time_s) {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(empty_vao_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  bool refresh = false;
  const bool adapt = look.auto_exposure_target > 0.0f && look.auto_exposure_max > 1.0f;
  if (!adapt) average_.averaged = average_.pending = false;
  // The first frame that adapts has no mean yet: it draws the small picture first and waits
  // for it. The others use one from a few frames before (see below).
  if (adapt && !average_.averaged) {
    draw_average();
    read_average();
    glBindTexture(GL_TEXTURE_2D, scene_.color);
  } else if (adapt && frame_ % 4 == 0) {
    refresh = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glUseProgram(post_.id());
  glUniform1f(
      post_.uniform("u_exposure"),
      adapt ? clamp(look.auto_exposure_target / std::max(average_.luma, 1e-5f), 1.0f, look.auto_exposure_max) : 1.0f);
  float vignette = clamp01(look.vignette);
  glUniform3f(post_.uniform("u_look_vignette"), 1.0f - vignette * 0.9f, 1.25f - vignette * 0.55f,
              std::min(vignette * 1.2f, 0.95f));
  glUniform1f(post_.uniform("u_aspect"), static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
  glUniform1i(post_.uniform("u_scene"), 0);
  glUniform1i(post_.uniform("u_effects"), fx ? 1 : 0);
  // mix(luma, c, s) * filter as a matrix: s c + (1 - s) (luma weights . c), then the filter.
  const Vec3 luma(0.2126f, 0.7152f, 0.0722f);
  auto saturate = [&](float saturation, const Vec3& filter) {
    glm::mat3 m = saturation * glm::mat3(1.0f) + (1.0f - saturation) * glm::outerProduct(Vec3(1.0f), luma);
    return glm::mat3(Vec3(filter.x, 0, 0), Vec3(0, filter.y, 0), Vec3(0, 0, filter.z)) * m;
  };
  glm::mat3 matrix = saturate(look.grade_saturation, look.grade_filter);
  Vec3 offset(0.0f);
  if (fx) {
    // Exposure, then contrast about mid grey, then saturation and filter.
    glm::mat3 effects = saturate(fx->saturation, fx->color_filter);
    matrix = effects * (fx->contrast * fx->exposure) * matrix;
    offset = effects * Vec3(0.5f * (1.0f - fx->contrast));
    glUniform1f(post_.uniform("u_vignette"), fx->vignette);
    glUniform1f(post_.uniform("u_grain"), fx->grain);
    glUniform1f(post_.uniform("u_time"), std::fmod(time_s, 100.0f));
  }
  glUniformMatrix3fv(post_.uniform("u_color_matrix"), 1, GL_FALSE, glm::value_ptr(matrix));
  glUniform3fv(post_.uniform("u_color_offset"), 1, glm::value_ptr(offset));
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // The average is taken afresh every fourth frame: a view's brightness changes slowly, and
  // eyes adapt with a lag too. Its small picture is drawn after the post pass, which has
  // waited for the scene already, and read back before the next frame draws anything, when
  // it is long finished: a software rasteriser would otherwise stall here until the whole
  // scene is drawn (and again for every mip level of a GPU-made mean).
  if (refresh) {
    draw_average();
    average_.pending = true;
    // The interface is drawn over the window next.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
  }
  // Rasterised while the interface over it is worked out (see draw_camera).
  glFlush();
}

void SceneRenderer::draw_average() {
  glBindFramebuffer(GL_FRAMEBUFFER, average_.fbo);
  glViewport(0, 0, average_.width, average_.height);
  glUseProgram(reduce_.id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  glUniform1i(reduce_.uniform("u_scene"), 0);
  glUniform2f(reduce_.uniform("u_texel"), 1.0f / static_cast<float>(scene_.width),
              1.0f / static_cast<float>(scene_.height));
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void SceneRenderer::read_average() {
  const auto texels = static_cast<std::size_t>(average_.width) * static_cast<std::size_t>(average_.height);
  std::vector<float> rgba(texels * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, average_.fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, average_.width, average_.height, GL_RGBA, GL_FLOAT, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  double sum = 0;
  for (std::size_t i = 0; i < texels; ++i)
    sum += 0.2126 * rgba[i * 4] + 0.7152 * rgba[i * 4 + 1] + 0.0722 * rgba[i * 4 + 2];
  average_.luma = static_cast<float>(sum / static_cast<double>(std::max<std::size_t>(texels, 1)));
  average_.averaged = true;
  average_.pending = false;
}

RenderStats SceneRenderer::render(World& world, int width, int height) {
  return render_frame(world, width, height, false);
}

RenderStats SceneRenderer::render_bare(World& world, int width, int height) {
  return render_frame(world, width, height, true);
}

void SceneRenderer::draw_bare(const RenderList& list, int vx, int vy, int vw, int vh, bool clear_color,
                              RenderStats& stats) {
  prepare_batches(list);
  upload_instances();
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  glClearColor(0, 0, 0, 1);
  glClear(clear_color ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glUseProgram(bare_.id());
  Mat4 vp = list.camera.projection * list.camera.view;
  glUniformMatrix4fv(bare_.uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
  std::array<Vec4, 6> planes = frustum_planes(vp);
  for (const std::vector<Batch>* group : {&opaque_, &clear_})
    for (const Batch& b : *group) {
      if (b.visible == 0) continue;
      stats.triangles += draw_copies(item_mesh(*b.item), b.first, b.visible, planes, stats);
      stats.items += b.visible;
    }
  glBindVertexArray(0);
}

RenderStats SceneRenderer::render_frame(World& world, int width, int height, bool bare) {
  RenderStats stats;
  texts_.clear();
  if (width <= 0 || height <= 0) return stats;
  QualityPreset preset = quality_preset(world.app().graphics.quality_level());
  float scale = clamp(preset.resolution_scale, 0.25f, 1.0f);
  int sw = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
  int sh = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  ensure_scene_target(sw, sh);
  // Another world's view says nothing of this one's brightness.
  if (&world != average_world_) average_.averaged = average_.pending = false;
  average_world_ = &world;
  // Before anything of this frame is drawn, so that the read waits for nothing of it.
  if (average_.pending && !bare) read_average();
  if (skinned_) skinned_->skin(world);  // once a frame, before any camera draws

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
    if (bare) {
      draw_bare(list, vx, vy, vw, vh, first, stats);
    } else {
      draw_camera(world, list, vx, vy, vw, vh, first, stats);
      collect_texts(list, static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw),
                    static_cast<float>(vh), height, scale);
    }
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
  if (bare) {
    // The baseline ends at the scene target: what it measures is the scene's drawing.
    glFinish();
    return stats;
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
