#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include "engine/render/render_settings.hpp"

namespace hw::engine {
namespace {

struct PrimitiveCase {
  PrimitiveType type;
  Vec3 size;
};

TEST(Mesh, PrimitivesAreValidWithTheExpectedSizes) {
  for (auto c : {PrimitiveCase{PrimitiveType::Cube, {1, 1, 1}}, PrimitiveCase{PrimitiveType::Sphere, {1, 1, 1}},
                 PrimitiveCase{PrimitiveType::Capsule, {1, 2, 1}}, PrimitiveCase{PrimitiveType::Cylinder, {1, 2, 1}},
                 PrimitiveCase{PrimitiveType::Plane, {10, 0, 10}}, PrimitiveCase{PrimitiveType::Quad, {1, 1, 0}}}) {
    SCOPED_TRACE(to_string(c.type));
    Mesh m = build_primitive(c.type);
    EXPECT_TRUE(m.valid());
    EXPECT_GT(m.triangle_count(), 0u);
    Vec3 size = m.bounds().size();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 1e-3);
    for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-3);
    // The printed name must parse back to the same type, so a type's two name conversions have to
    // change together.
    EXPECT_EQ(primitive_from_name(to_string(c.type)), c.type);
  }
  EXPECT_FALSE(primitive_from_name("teapot"));
}

TEST(Mesh, FromDataValidatesAndFillsNormals) {
  // The edges from vertex 0 are (0,1,0) and (1,0,0), and their cross product is (0,0,-1). Swapping
  // two indices would turn the generated normal round.
  auto tri = mesh_from_data("tri", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 1, 2});
  ASSERT_TRUE(tri);
  EXPECT_TRUE(tri->valid());
  // Clockwise seen from -Z (the front in a left-handed frame) faces -Z.
  EXPECT_NEAR(tri->normals[0].z, -1.0f, 1e-5);

  struct Bad {
    std::vector<float> pos;
    std::vector<std::uint32_t> idx;
    std::vector<float> normals;
    const char* says;
  };
  // Each entry breaks one rule and names a piece of the message it must produce. In the second,
  // index 1 is out of range because three floats make a single vertex.
  for (const Bad& b : {Bad{{0, 0}, {}, {}, "triples"}, Bad{{0, 0, 0}, {0, 0, 1}, {}, "out of range"},
                       Bad{{0, 0, 0}, {0, 0}, {}, "whole triangles"}, Bad{{0, 0, 0}, {0, 0, 0}, {1}, "normals"},
                       Bad{{}, {}, {}, "no positions"}}) {
    auto r = mesh_from_data("bad", b.pos, b.idx, b.normals);
    ASSERT_FALSE(r) << b.says;
    EXPECT_NE(r.error().find(b.says), std::string::npos) << r.error();
  }
}

// Closed and wound outward: what a shadow map may draw front faces only of. The cube's faces
// are split at its edges (welded by position here); a tetrahedron from level data gets its
// normals from its winding. An open sheet, a hole, a face turned the wrong way or normals
// pointing inward each disqualify a mesh.
TEST(Mesh, ClosedOutwardNeedsAWholeSurfaceWoundAsItsNormals) {
  auto tetrahedron =
      mesh_from_data("tetra", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2});
  ASSERT_TRUE(tetrahedron);
  auto flipped = [](Mesh m) {
    std::swap(m.indices[1], m.indices[2]);
    return m;
  };
  auto holed = [](Mesh m) {
    m.indices.resize(m.indices.size() - 3);
    return m;
  };
  auto inward = [](Mesh m) {
    for (Vec3& n : m.normals) n = -n;
    return m;
  };
  struct Case {
    const char* name;
    Mesh mesh;
    bool closed;
  };
  for (const Case& c : {Case{"cube", build_primitive(PrimitiveType::Cube), true},
                        Case{"tetrahedron", *tetrahedron, true}, Case{"open tetrahedron", holed(*tetrahedron), false},
                        Case{"plane", build_primitive(PrimitiveType::Plane), false},
                        Case{"quad", build_primitive(PrimitiveType::Quad), false},
                        Case{"cube with a hole", holed(build_primitive(PrimitiveType::Cube)), false},
                        Case{"cube with a face turned", flipped(build_primitive(PrimitiveType::Cube)), false},
                        Case{"cube with inward normals", inward(build_primitive(PrimitiveType::Cube)), false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mesh.closed_outward(), c.closed);
  }
}

TEST(RenderSettings, FogFactorPerMode) {
  RenderSettings s;
  EXPECT_FLOAT_EQ(s.fog_factor(1000), 1.0f);  // fog off
  s.fog = true;
  s.fog_mode = FogMode::Linear;
  s.fog_start_distance = 10;
  s.fog_end_distance = 20;
  EXPECT_FLOAT_EQ(s.fog_factor(5), 1.0f);
  // Halfway through the fog: (20 - 15) / (20 - 10) = 0.5.
  EXPECT_FLOAT_EQ(s.fog_factor(15), 0.5f);
  EXPECT_FLOAT_EQ(s.fog_factor(30), 0.0f);
  s.fog_mode = FogMode::Exponential;
  s.fog_density = 0.1f;
  EXPECT_NEAR(s.fog_factor(10), std::exp(-1.0f), 1e-5);
  s.fog_mode = FogMode::ExponentialSquared;
  // Density times distance is 0.1 * 10 = 1, and squaring 1 changes nothing, so both exponential
  // modes agree at this distance.
  EXPECT_NEAR(s.fog_factor(10), std::exp(-1.0f), 1e-5);
  EXPECT_LT(s.fog_factor(20), s.fog_factor(10));
}

}  // namespace
}  // namespace hw::engine
