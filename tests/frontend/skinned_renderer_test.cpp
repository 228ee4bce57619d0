// The CPU skinning the renderer streams to the GPU: the same posed vertices as the
// engine's reference skinning, and the packing refuses meshes that name missing bones.
#include "frontend/skinned_renderer.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace hw::frontend {
namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

// Four vertices over two bones: wholly on one, wholly on the other, split, and split over
// three influences with bone 0 named twice.
engine::SkinnedMesh two_bone_mesh() {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->positions = {{0, 0, 0}, {0, 1, 0}, {0.2f, 0.5f, 0.1f}, {-0.3f, 0.8f, 0.4f}};
  mesh->normals = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, glm::normalize(Vec3(1, 1, 0))};
  mesh->uvs = {{0, 0}, {1, 0}, {0.5f, 0.5f}, {0.25f, 0.75f}};
  mesh->indices = {0, 1, 2, 1, 2, 3};
  engine::SkinnedMesh s;
  s.mesh = mesh;
  s.joints = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 3}};
  s.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.2f, 0.5f, 0.3f, 0}};
  s.bone_count = 2;
  return s;
}

TEST(CpuSkinning, PosesLikeTheReferenceSkinningForEachPose) {
  const engine::SkinnedMesh s = two_bone_mesh();
  std::vector<SkinVertex> packed;
  ASSERT_TRUE(pack_skin_vertices(s, 2, packed));
  ASSERT_EQ(packed.size(), 4u);
  struct Case {
    const char* name;
    std::vector<Mat4> bones;
  };
  const Mat4 bend = glm::translate(Mat4(1.0f), Vec3(0, 1, 0)) * glm::rotate(Mat4(1.0f), 1.2f, Vec3(0, 0, 1)) *
                    glm::translate(Mat4(1.0f), Vec3(0, -1, 0));
  const Case cases[] = {
      {"bind pose", {Mat4(1.0f), Mat4(1.0f)}},
      {"second bone bent at its joint", {Mat4(1.0f), bend}},
      {"both moved, one scaled",
       {glm::translate(Mat4(1.0f), Vec3(2, 0, -1)) * glm::rotate(Mat4(1.0f), -0.7f, Vec3(0, 1, 0)),
        glm::scale(bend, Vec3(1.5f, 0.5f, 1.0f))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Mesh want = engine::skin_on_cpu(s, c.bones);
    std::vector<float> out(packed.size() * kSkinOutFloats, -7.0f);
    skin_vertices(packed.data(), packed.size(), c.bones.data(), out.data());
    for (std::size_t i = 0; i < packed.size(); ++i) {
      const float* o = &out[i * kSkinOutFloats];
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(o[k], want.positions[i][k], 1e-5f) << "vertex " << i;
        EXPECT_NEAR(o[3 + k], want.normals[i][k], 1e-5f) << "vertex " << i;
      }
      EXPECT_EQ(o[6], s.mesh->uvs[i].x);
      EXPECT_EQ(o[7], s.mesh->uvs[i].y);
      // A plain material's blend weights: all base layer.
      EXPECT_EQ(Vec4(o[8], o[9], o[10], o[11]), Vec4(1, 0, 0, 0));
    }
  }
}

TEST(CpuSkinning, ANormalThePoseCollapsesKeepsItsBindDirection) {
  const engine::SkinnedMesh s = two_bone_mesh();
  std::vector<SkinVertex> packed;
  ASSERT_TRUE(pack_skin_vertices(s, 2, packed));
  const std::vector<Mat4> flat{glm::scale(Mat4(1.0f), Vec3(0.0f)), glm::scale(Mat4(1.0f), Vec3(0.0f))};
  std::vector<float> out(packed.size() * kSkinOutFloats);
  skin_vertices(packed.data(), packed.size(), flat.data(), out.data());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(out[3 + k], s.mesh->normals[0][k]);
}

TEST(CpuSkinning, PackingRefusesBonesTheSkeletonLacksAndShortInfluenceArrays) {
  engine::SkinnedMesh s = two_bone_mesh();
  std::vector<SkinVertex> packed;
  // An unused influence may name any bone; a weighted one must exist.
  EXPECT_TRUE(pack_skin_vertices(s, 2, packed));
  EXPECT_FALSE(pack_skin_vertices(s, 1, packed));
  EXPECT_TRUE(packed.empty());
  s.weights.pop_back();
  EXPECT_FALSE(pack_skin_vertices(s, 2, packed));
  s = two_bone_mesh();
  s.mesh = nullptr;
  EXPECT_FALSE(pack_skin_vertices(s, 2, packed));
}

}  // namespace
}  // namespace hw::frontend
