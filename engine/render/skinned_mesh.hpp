#pragma once
// Skinned meshes: a mesh whose vertices follow the bones of a SkeletalAnimator. Each vertex
// names up to four bones and their weights (summing to 1). SkinnedMeshRenderer is a
// MeshRenderer (its material, shadow flags and layer rules are the same, and what paints a
// MeshRenderer paints it); its object's MeshFilter holds the bind-pose mesh, so the render
// list sees an ordinary item and a renderer without skinning draws the bind pose. The real
// renderer skins on the GPU with the animator's skinning matrices.
//
// The mesh is modelled in the space of the skeleton's object; the renderer may sit on a
// child of it (any offset between the two is accounted for).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace hw::engine {

namespace anim {
class SkeletalAnimator;
}

struct SkinnedMesh {
  std::shared_ptr<const Mesh> mesh;
  std::vector<std::array<std::uint16_t, 4>> joints;  // bone indices per vertex
  std::vector<Vec4> weights;                         // per vertex, summing to 1
  int bone_count = 0;                                // every joint index is below it

  // Joints and weights one per position, indices below bone_count, weights >= 0 summing
  // to 1 within 1e-4.
  bool valid() const;
};
using SkinnedMeshRef = std::shared_ptr<const SkinnedMesh>;

// Gathers per-vertex influences (bone, weight) into the four strongest, normalised.
struct SkinInfluences {
  std::array<std::uint16_t, 4> joints{0, 0, 0, 0};
  Vec4 weights{1, 0, 0, 0};
};
SkinInfluences strongest_four(const std::vector<std::pair<int, float>>& influences);

// The mesh as the given skinning matrices pose it (positions and normals), on the CPU:
// what the GPU draws, for tests and bounds.
Mesh skin_on_cpu(const SkinnedMesh& skinned, const std::vector<Mat4>& skin_matrices);

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  SkinnedMeshRef skin;
  Ref<anim::SkeletalAnimator> bones;  // found in the parents when not set

  // Sets the skinned mesh and the object's MeshFilter (added when missing) to its bind pose.
  void set_skin(SkinnedMeshRef s);
  // The animator that poses this mesh (null when there is none).
  anim::SkeletalAnimator* animator();
};

}  // namespace hw::engine
