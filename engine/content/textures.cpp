// Each material is a small program over one tile: a height field (for the normal map), a
// colour and a roughness per pixel, built from tiling value noise and cell noise. The
// recipes aim at what the surface reads as from a few metres at night, not at realism up
// close: strong large-scale variation, a clear structure (boards, tiles, blades, bark
// ridges) and roughness that makes wet or painted parts catch the flashlight.
#include "engine/content/textures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/content/noise.hpp"

namespace hw::engine::content {

namespace {

struct Rgb {
  float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
float sat(float x) { return std::clamp(x, 0.0f, 1.0f); }
float smooth(float a, float b, float x) {
  float t = sat((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}

struct Texel {
  float height = 0.5f;  // 0..1, normal map source
  Rgb color{0.5f, 0.5f, 0.5f};
  float rough = 0.8f;
  float alpha = 1.0f;
};

struct Recipe {
  float bump = 2.0f;  // how strongly height differences tilt the normal
  bool tiles = true;  // leaf cards do not wrap
  std::function<Texel(float u, float v, const Noise& n)> texel;
};

Texel bark(float u, float v, const Noise& n) {
  // Ridges run up the trunk: noise stretched along v, folded into sharp furrows.
  float stretched = n.fbm(u, v, 12, 2, 4);
  float ridge = 1 - std::fabs(stretched * 2 - 1);
  float fine = n.fbm(u, v, 48, 12, 3, 101);
  float h = ridge * 0.7f + fine * 0.3f;
  Rgb dark{0.10f, 0.075f, 0.06f}, light{0.34f, 0.29f, 0.24f};
  Rgb c = mix(dark, light, smooth(0.15f, 0.95f, h));
  float moss = smooth(0.58f, 0.72f, n.fbm(u, v, 3, 3, 3, 202)) * (1 - ridge * 0.5f);
  c = mix(c, Rgb{0.13f, 0.17f, 0.07f}, moss * 0.8f);
  return {h, c, 0.88f - moss * 0.1f, 1};
}

Texel leaves(float u, float v, const Noise& n) {
  // Leaves on a transparent card: a few dozen ellipses around the middle, each with a
  // midrib. The first leaf found under the texel wins (they do not blend).
  Texel out;
  out.alpha = 0;
  out.color = {0.1f, 0.16f, 0.07f};  // what the card's edge bleeds into when filtered
  out.height = 0;
  for (std::uint32_t i = 0; i < 56; ++i) {
    float cx = 0.5f + (n.hash01(i, 1) - 0.5f) * 0.82f, cy = 0.5f + (n.hash01(i, 2) - 0.5f) * 0.82f;
    float ang = n.hash01(i, 3) * 6.2831853f;
    float len = 0.07f + n.hash01(i, 4) * 0.07f, wid = len * (0.38f + n.hash01(i, 5) * 0.15f);
    float dx = u - cx, dy = v - cy;
    float a = dx * std::cos(ang) + dy * std::sin(ang), b = -dx * std::sin(ang) + dy * std::cos(ang);
    float e = (a * a) / (len * len) + (b * b) / (wid * wid);
    if (e > 1) continue;
    float shade = n.hash01(i, 6);
    Rgb c = mix(Rgb{0.08f, 0.15f, 0.05f}, Rgb{0.22f, 0.3f, 0.1f}, shade);
    if (n.hash01(i, 7) > 0.85f) c = mix(c, Rgb{0.36f, 0.3f, 0.1f}, 0.6f);  // a turning leaf
    float rib = smooth(0.012f, 0.0f, std::fabs(b)) * (1 - e);
    c = mix(c, scale(c, 1.5f), rib);
    out.color = scale(c, 0.8f + 0.2f * (1 - e));
    out.height = (1 - e) * 0.6f + rib * 0.4f;
    out.alpha = 1;
    out.rough = 0.6f;
    return out;
  }
  return out;
}

Texel grass(float u, float v, const Noise& n) {
  float blades = n.fbm(u, v, 96, 10, 2, 11);
  float blade = smooth(0.45f, 0.8f, blades);
  float patch = n.fbm(u, v, 4, 4, 4, 12);
  Rgb base = mix(Rgb{0.06f, 0.1f, 0.035f}, Rgb{0.16f, 0.23f, 0.08f}, blade);
  Rgb dry = mix(Rgb{0.17f, 0.16f, 0.08f}, Rgb{0.3f, 0.27f, 0.14f}, blade);
  Rgb c = mix(base, dry, smooth(0.55f, 0.75f, patch) * 0.7f);
  return {blade * 0.8f + n.fbm(u, v, 16, 16, 2, 13) * 0.2f, c, 0.92f, 1};
}

Texel forest_floor(float u, float v, const Noise& n) {
  // Leaf litter: cells of dead leaves over dark soil, with a few twigs.
  Cell cell = n.cells(u, v, 14, 21);
  float leaf = smooth(0.0f, 0.12f, cell.f2 - cell.f1);
  float tone = n.hash01(cell.id, 22);
  Rgb soil = mix(Rgb{0.07f, 0.05f, 0.035f}, Rgb{0.14f, 0.1f, 0.07f}, n.fbm(u, v, 8, 8, 3, 23));
  Rgb litter = mix(Rgb{0.2f, 0.12f, 0.06f}, Rgb{0.34f, 0.22f, 0.1f}, tone);
  if (tone > 0.8f) litter = Rgb{0.16f, 0.15f, 0.07f};
  float covered = smooth(0.35f, 0.55f, n.fbm(u, v, 6, 6, 3, 24));
  Rgb c = mix(soil, litter, leaf * covered);
  float twig =
      smooth(0.02f, 0.0f, std::fabs(n.fbm(u, v, 10, 10, 2, 25) - 0.5f)) * smooth(0.6f, 0.7f, n.fbm(u, v, 5, 5, 2, 26));
  c = mix(c, Rgb{0.09f, 0.065f, 0.05f}, twig);
  float h = leaf * covered * 0.6f + twig * 0.4f + n.fbm(u, v, 32, 32, 2, 27) * 0.2f;
  return {h, c, 0.9f - leaf * covered * 0.15f, 1};
}

Texel dirt_path(float u, float v, const Noise& n) {
  Cell pebble = n.cells(u, v, 20, 31);
  float stone = smooth(0.3f, 0.2f, pebble.f1) * (n.hash01(pebble.id, 32) > 0.7f ? 1.0f : 0.0f);
  float ruts = n.fbm(u, v, 2, 6, 3, 33);
  Rgb dirt = mix(Rgb{0.16f, 0.12f, 0.085f}, Rgb{0.3f, 0.24f, 0.17f}, n.fbm(u, v, 16, 16, 3, 34) * 0.6f + ruts * 0.4f);
  Rgb grey = mix(Rgb{0.17f, 0.16f, 0.14f}, Rgb{0.27f, 0.25f, 0.22f}, n.hash01(pebble.id, 35));
  Rgb c = mix(dirt, grey, stone);
  return {ruts * 0.4f + stone * 0.5f + n.fbm(u, v, 64, 64, 2, 36) * 0.1f, c, 0.95f - stone * 0.2f, 1};
}

Texel planks(float u, float v, const Noise& n) {
  const int boards = 6;
  float row = v * boards;
  int board = static_cast<int>(std::floor(row));
  float in = row - static_cast<float>(board);
  float shift = n.hash01(static_cast<std::uint32_t>(board), 41);
  float uu = u + shift;
  uu -= std::floor(uu);
  // A board's end joint somewhere along it.
  float joint = std::fabs(uu - n.hash01(static_cast<std::uint32_t>(board), 42));
  float gap = std::min(smooth(0.0f, 0.06f, in) * smooth(1.0f, 0.94f, in), smooth(0.0f, 0.006f, joint));
  float grain = n.fbm(uu, in / boards + shift, 3, 48, 3, 43);
  float rings = 0.5f + 0.5f * std::sin((grain * 18.0f + in * 2.0f) * 3.14159f);
  Rgb wood = mix(Rgb{0.2f, 0.13f, 0.08f}, Rgb{0.4f, 0.28f, 0.17f}, rings * 0.5f + grain * 0.5f);
  wood = scale(wood, 0.75f + 0.5f * n.hash01(static_cast<std::uint32_t>(board), 44));
  float wear = n.fbm(u, v, 4, 4, 3, 45);
  wood = mix(wood, Rgb{0.24f, 0.22f, 0.2f}, smooth(0.6f, 0.8f, wear) * 0.5f);  // greyed by weather
  Rgb c = mix(Rgb{0.03f, 0.02f, 0.015f}, wood, gap);
  return {gap * (0.7f + rings * 0.2f) + grain * 0.1f, c, 0.72f + wear * 0.2f, 1};
}

Texel plaster(float u, float v, const Noise& n) {
  Cell crack = n.cells(u, v, 5, 51);
  float cracked = smooth(0.025f, 0.0f, crack.f2 - crack.f1) * smooth(0.55f, 0.7f, n.fbm(u, v, 4, 4, 3, 52));
  float stain = n.fbm(u, v, 3, 2, 4, 53);
  Rgb c = mix(Rgb{0.66f, 0.63f, 0.56f}, Rgb{0.42f, 0.42f, 0.36f}, smooth(0.5f, 0.8f, stain));
  c = scale(c, 0.9f + 0.1f * n.fbm(u, v, 32, 32, 2, 54));
  c = mix(c, Rgb{0.2f, 0.19f, 0.17f}, cracked);
  float h = 0.5f + n.fbm(u, v, 24, 24, 3, 55) * 0.3f - cracked * 0.5f;
  return {h, c, 0.9f, 1};
}

Texel wallpaper(float u, float v, const Noise& n) {
  // Faded stripes with a small diamond motif, water stains running down from the top.
  float stripe = std::fmod(u * 8.0f, 1.0f);
  bool wide = stripe < 0.5f;
  float cu = std::fmod(u * 8.0f, 1.0f) - 0.5f, cv = std::fmod(v * 6.0f, 1.0f) - 0.5f;
  float diamond = smooth(0.22f, 0.18f, std::fabs(cu) + std::fabs(cv));
  Rgb a{0.38f, 0.31f, 0.26f}, b{0.3f, 0.33f, 0.28f};
  Rgb c = wide ? a : b;
  c = mix(c, Rgb{0.5f, 0.42f, 0.3f}, diamond * 0.6f);
  float stain = n.fbm(u, v, 4, 1, 4, 61) * smooth(0.2f, 1.0f, v);
  c = mix(c, Rgb{0.22f, 0.17f, 0.1f}, smooth(0.55f, 0.75f, stain) * 0.7f);
  c = scale(c, 0.85f + 0.15f * n.fbm(u, v, 40, 40, 2, 62));
  return {0.5f + diamond * 0.15f + n.fbm(u, v, 48, 48, 2, 63) * 0.1f, c, 0.85f, 1};
}

Texel roof_tiles(float u, float v, const Noise& n) {
  const int rows = 8, per_row = 6;
  float rv = v * rows;
  int row = static_cast<int>(std::floor(rv));
  float in_v = rv - static_cast<float>(row);
  float ru = u * per_row + (row % 2 ? 0.5f : 0.0f);
  int col = static_cast<int>(std::floor(ru));
  float in_u = ru - static_cast<float>(col);
  std::uint32_t id = static_cast<std::uint32_t>((row * 31 + col) & 0xffff);
  // A tile thickens towards its lower edge, where it lies over the next row.
  float edge = smooth(0.0f, 0.05f, in_u) * smooth(1.0f, 0.95f, in_u);
  float h = in_v * 0.8f * edge + n.fbm(u, v, 32, 32, 2, 71) * 0.1f;
  Rgb c = mix(Rgb{0.16f, 0.08f, 0.065f}, Rgb{0.3f, 0.15f, 0.11f}, n.hash01(id, 72));
  c = scale(c, 0.55f + 0.45f * in_v * edge + 0.1f);
  float moss = smooth(0.6f, 0.75f, n.fbm(u, v, 4, 4, 3, 73)) * (1 - in_v);
  c = mix(c, Rgb{0.12f, 0.15f, 0.06f}, moss * 0.7f);
  return {h, c, 0.7f + moss * 0.2f, 1};
}

Texel rusted_metal(float u, float v, const Noise& n) {
  float ribs = 0.5f + 0.5f * std::sin(u * 6.2831853f * 8.0f);
  float rust = smooth(0.48f, 0.62f, n.fbm(u, v, 4, 4, 5, 81));
  float pits = n.fbm(u, v, 48, 48, 2, 82);
  Rgb metal = mix(Rgb{0.28f, 0.29f, 0.3f}, Rgb{0.44f, 0.45f, 0.46f}, n.fbm(u, v, 2, 24, 3, 83));
  Rgb orange = mix(Rgb{0.25f, 0.1f, 0.04f}, Rgb{0.5f, 0.25f, 0.09f}, pits);
  Rgb c = mix(metal, orange, rust);
  return {ribs * 0.6f + rust * pits * 0.3f, c, 0.3f + rust * 0.6f, 1};
}

Texel car_paint(float u, float v, const Noise& n) {
  float grime = smooth(0.5f, 0.75f, n.fbm(u, v, 3, 3, 4, 91));
  float scratch =
      smooth(0.012f, 0.0f, std::fabs(n.fbm(u, v, 2, 8, 2, 92) - 0.5f)) * smooth(0.55f, 0.65f, n.fbm(u, v, 6, 6, 2, 93));
  Rgb paint{0.42f, 0.05f, 0.045f};
  Rgb c = mix(paint, Rgb{0.2f, 0.16f, 0.12f}, grime * 0.7f);
  c = mix(c, Rgb{0.55f, 0.52f, 0.5f}, scratch);
  return {0.5f - scratch * 0.3f + n.fbm(u, v, 64, 64, 2, 94) * 0.04f, c, 0.22f + grime * 0.6f, 1};
}

Texel skin(float u, float v, const Noise& n) {
  float mottle = n.fbm(u, v, 6, 6, 4, 101);
  Rgb c = mix(Rgb{0.66f, 0.5f, 0.42f}, Rgb{0.8f, 0.64f, 0.55f}, mottle);
  float pores = n.fbm(u, v, 96, 96, 2, 102);
  c = scale(c, 0.95f + 0.05f * pores);
  return {0.5f + pores * 0.2f, c, 0.6f, 1};
}

Texel cloth(float u, float v, const Noise& n) {
  const float threads = 64;
  float warp = 0.5f + 0.5f * std::sin(u * 6.2831853f * threads);
  float weft = 0.5f + 0.5f * std::sin(v * 6.2831853f * threads);
  bool over = (static_cast<int>(std::floor(u * threads)) + static_cast<int>(std::floor(v * threads))) % 2 == 0;
  float h = over ? warp : weft;
  Rgb c = mix(Rgb{0.13f, 0.14f, 0.18f}, Rgb{0.24f, 0.26f, 0.32f}, h * 0.5f + n.fbm(u, v, 8, 8, 3, 111) * 0.5f);
  float dirt = smooth(0.55f, 0.8f, n.fbm(u, v, 4, 4, 3, 112));
  c = mix(c, Rgb{0.2f, 0.16f, 0.11f}, dirt * 0.5f);
  return {h, c, 0.95f, 1};
}

Texel stone(float u, float v, const Noise& n) {
  Cell crack = n.cells(u, v, 4, 121);
  float cracked = smooth(0.03f, 0.0f, crack.f2 - crack.f1);
  float body = n.fbm(u, v, 6, 6, 5, 122);
  Rgb c = mix(Rgb{0.2f, 0.2f, 0.2f}, Rgb{0.46f, 0.45f, 0.42f}, body);
  float lichen = smooth(0.62f, 0.72f, n.fbm(u, v, 8, 8, 3, 123));
  c = mix(c, Rgb{0.32f, 0.34f, 0.2f}, lichen * 0.6f);
  c = mix(c, Rgb{0.08f, 0.08f, 0.08f}, cracked * 0.8f);
  return {body * 0.8f - cracked * 0.4f + 0.2f, c, 0.82f, 1};
}

const std::vector<std::pair<std::string, Recipe>>& recipes() {
  // Built once per call site's need; the table itself is immutable after construction.
  static const std::vector<std::pair<std::string, Recipe>> table = {
      {"bark", {4.0f, true, bark}},
      {"leaves", {2.0f, false, leaves}},
      {"grass", {2.0f, true, grass}},
      {"forest_floor", {3.0f, true, forest_floor}},
      {"dirt_path", {3.0f, true, dirt_path}},
      {"planks", {3.0f, true, planks}},
      {"plaster", {1.5f, true, plaster}},
      {"wallpaper", {1.0f, true, wallpaper}},
      {"roof_tiles", {4.0f, true, roof_tiles}},
      {"rusted_metal", {2.5f, true, rusted_metal}},
      {"car_paint", {0.8f, true, car_paint}},
      {"skin", {0.6f, true, skin}},
      {"cloth", {1.5f, true, cloth}},
      {"stone", {3.0f, true, stone}},
  };
  return table;
}

std::uint8_t byte(float x) { return static_cast<std::uint8_t>(std::lround(sat(x) * 255.0f)); }

}  // namespace

const std::vector<std::string>& material_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, r] : recipes()) out.push_back(name);
    return out;
  }();
  return names;
}

bool is_generated_material(std::string_view name) {
  for (const auto& n : material_names())
    if (n == name) return true;
  return false;
}

std::optional<MaterialTextures> generate_material(std::string_view name, std::uint32_t seed, int size) {
  const Recipe* recipe = nullptr;
  std::uint32_t index = 0;
  for (const auto& [n, r] : recipes()) {
    if (n == name) {
      recipe = &r;
      break;
    }
    ++index;
  }
  if (!recipe) return std::nullopt;
  int s = 16;
  while (s < size && s < 1024) s *= 2;
  // Each material gets its own stream, so adding one never changes another's look.
  Noise noise(seed * 2654435761u + index * 40503u + 17u);
  std::vector<Texel> texels(static_cast<std::size_t>(s) * static_cast<std::size_t>(s));
  float inv = 1.0f / static_cast<float>(s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x)
      texels[static_cast<std::size_t>(y * s + x)] =
          recipe->texel((static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv, noise);

  MaterialTextures out;
  out.name = std::string(name);
  out.albedo = {s, s, std::vector<std::uint8_t>(texels.size() * 4)};
  out.normal_rough = {s, s, std::vector<std::uint8_t>(texels.size() * 4)};
  auto at = [&](int x, int y) -> float {
    if (recipe->tiles) {
      x = (x + s) % s;
      y = (y + s) % s;
    } else {
      x = std::clamp(x, 0, s - 1);
      y = std::clamp(y, 0, s - 1);
    }
    return texels[static_cast<std::size_t>(y * s + x)].height;
  };
  // Height differences are per texel; scaling by the size keeps the bumps alike at any
  // resolution.
  float k = recipe->bump * static_cast<float>(s) / 256.0f;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      std::size_t i = static_cast<std::size_t>(y * s + x);
      const Texel& t = texels[i];
      std::uint8_t* a = &out.albedo.rgba[i * 4];
      a[0] = byte(t.color.r);
      a[1] = byte(t.color.g);
      a[2] = byte(t.color.b);
      a[3] = byte(t.alpha);
      float dx = (at(x + 1, y) - at(x - 1, y)) * k, dy = (at(x, y + 1) - at(x, y - 1)) * k;
      float len = std::sqrt(dx * dx + dy * dy + 1.0f);
      std::uint8_t* nr = &out.normal_rough.rgba[i * 4];
      nr[0] = byte(0.5f - 0.5f * dx / len);
      nr[1] = byte(0.5f - 0.5f * dy / len);
      nr[2] = byte(0.5f + 0.5f / len);
      nr[3] = byte(t.rough);
    }
  return out;
}

}  // namespace hw::engine::content
