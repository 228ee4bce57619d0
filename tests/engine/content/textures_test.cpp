#include "engine/content/textures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/content/content_cache.hpp"
#include "engine/content/meshes.hpp"
#include "engine/content/texture_store.hpp"
#include "support/phone.hpp"

namespace hw::engine::content {
namespace {

TEST(GeneratedTextures, SameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  for (const std::string& name : {std::string("planks"), std::string("leaves")}) {
    auto a = generate_material(name, 5, 64), b = generate_material(name, 5, 64), c = generate_material(name, 6, 64);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->albedo.rgba, b->albedo.rgba) << name;
    EXPECT_EQ(a->normal_rough.rgba, b->normal_rough.rgba) << name;
    EXPECT_NE(a->albedo.rgba, c->albedo.rgba) << name;
  }
}

// Every material is more than a flat colour: its albedo varies, its normals tilt, and the
// map stays a unit normal facing out of the surface.
TEST(GeneratedTextures, EveryMaterialHasStructure) {
  for (const std::string& name : material_names()) {
    auto t = generate_material(name, kDefaultContentSeed, 128);
    ASSERT_TRUE(t) << name;
    ASSERT_EQ(t->albedo.rgba.size(), 128u * 128u * 4u);
    std::set<int> tones;
    int tilted = 0, covered = 0;
    for (std::size_t i = 0; i < t->albedo.rgba.size(); i += 4) {
      if (t->albedo.rgba[i + 3] < 128) continue;
      ++covered;
      tones.insert((t->albedo.rgba[i] / 8) * 1024 + (t->albedo.rgba[i + 1] / 8) * 32 + t->albedo.rgba[i + 2] / 8);
      float nx = t->normal_rough.rgba[i] / 127.5f - 1, ny = t->normal_rough.rgba[i + 1] / 127.5f - 1,
            nz = t->normal_rough.rgba[i + 2] / 127.5f - 1;
      EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0f, 0.05f) << name;
      EXPECT_GT(nz, 0.2f) << name;
      if (std::abs(nx) + std::abs(ny) > 0.02f) ++tilted;
    }
    ASSERT_GT(covered, 128 * 128 / 5) << name;
    EXPECT_GT(tones.size(), 12u) << name << ": too few colours";
    // Car paint is meant to be smooth: a few per cent of tilted texels (scratches) do.
    EXPECT_GT(tilted, covered / 40) << name << ": a flat normal map";
  }
  EXPECT_FALSE(generate_material("no such material"));
}

TEST(GeneratedTextures, LeafCardsCutOutAndGroundTiles) {
  auto leaves = generate_material("leaves", 1, 64);
  ASSERT_TRUE(leaves);
  int clear = 0;
  for (std::size_t i = 3; i < leaves->albedo.rgba.size(); i += 4) clear += leaves->albedo.rgba[i] == 0;
  EXPECT_GT(clear, 64 * 64 / 10) << "a leaf card needs holes to cut out";
  EXPECT_EQ(leaves->albedo.rgba[3], 0) << "the card's corner is empty";
  // A tiling texture's left and right edges continue each other: neighbours across the
  // seam differ about as much as neighbours inside.
  auto grass = generate_material("forest_floor", 1, 64);
  ASSERT_TRUE(grass);
  auto luma = [&](int x, int y) {
    const auto* p = &grass->albedo.rgba[static_cast<std::size_t>(y * 64 + x) * 4];
    return p[0] + p[1] + p[2];
  };
  double seam = 0, inside = 0;
  for (int y = 0; y < 64; ++y) {
    seam += std::abs(luma(63, y) - luma(0, y));
    inside += std::abs(luma(31, y) - luma(32, y));
  }
  EXPECT_LT(seam, inside * 2.5 + 64);
}

TEST(GeneratedTextures, AFirstStartKeepsThemAndALaterOneReadsTheSameBytes) {
  hw::test::TempDir dir;
  ContentCache first(dir.path().string());
  auto made = cached_material(first, "stone", 9, 32);
  ASSERT_TRUE(made);
  EXPECT_EQ(first.stats().generated, 1);
  EXPECT_EQ(made->albedo.rgba, generate_material("stone", 9, 32)->albedo.rgba);
  ContentCache later(dir.path().string());
  auto read = cached_material(later, "stone", 9, 32);
  ASSERT_TRUE(read);
  EXPECT_EQ(later.origin(material_key("stone", 9, 32)), ContentOrigin::Disk);
  EXPECT_EQ(later.stats().generated, 0);
  EXPECT_EQ(read->albedo.rgba, made->albedo.rgba);
  EXPECT_EQ(read->normal_rough.rgba, made->normal_rough.rgba);
  // Another size is another product, and bytes of the wrong size are refused.
  EXPECT_NE(material_key("stone", 9, 32), material_key("stone", 9, 64));
  EXPECT_FALSE(decode_material("stone", encode_material(*made), 64));
  EXPECT_FALSE(cached_material(later, "../../etc/passwd"));
}

TEST(GeneratedMeshes, TreesAndGroundAreWholeAndReproducible) {
  for (TreeKind kind : {TreeKind::Pine, TreeKind::Broadleaf}) {
    TreeMeshes a = generate_tree(kind, 3), b = generate_tree(kind, 3);
    EXPECT_TRUE(a.wood.valid());
    EXPECT_TRUE(a.crown.valid());
    EXPECT_GT(a.crown.triangle_count(), 20u);
    EXPECT_EQ(a.wood.positions, b.wood.positions);
    EXPECT_GT(a.height_m, 5.0f);
    EXPECT_NEAR(a.wood.bounds().min.y, -0.3f, 0.2f) << "the trunk starts at the ground";
  }
  HeightField f;
  f.cells = 4;
  f.size_m = 8;
  for (int z = 0; z <= 4; ++z)
    for (int x = 0; x <= 4; ++x) f.heights.push_back(static_cast<float>(x));  // a slope up along +X
  EXPECT_FLOAT_EQ(f.height_at(0, 0), 2.0f);
  EXPECT_FLOAT_EQ(f.height_at(1, 3), 2.5f);
  EXPECT_FLOAT_EQ(f.height_at(100, 0), 4.0f);
  Mesh m = terrain_mesh(
      f, [](float x, float, float, const Vec3&) { return x > 0 ? Vec3(0, 2, 0) : Vec3(1, 0, 1); }, 0.5f);
  ASSERT_TRUE(m.valid());
  EXPECT_EQ(m.positions.size(), 25u);
  EXPECT_EQ(m.triangle_count(), 32u);
  EXPECT_EQ(m.colors.back(), Vec4(0, 1, 0, 0)) << "weights are normalised";
  EXPECT_EQ(m.colors.front(), Vec4(0.5f, 0, 0.5f, 0));
  EXPECT_LT(m.normals[12].x, -0.1f) << "the normal leans away from the rise";
}

}  // namespace
}  // namespace hw::engine::content
