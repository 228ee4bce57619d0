#pragma once
// Skinning for the scene renderer. Once a frame, before the cameras draw, every active
// SkinnedMeshRenderer whose pose changed is skinned on the CPU into a vertex buffer of the
// scene renderer's own layout (position, normal, uv, colour), streamed to the GPU. The
// scene renderer then draws that buffer with its ordinary shaders and the item's model
// matrix, so lights, shadows, fog and materials treat a skinned body like any other mesh,
// and its shadow moves with it.
//
// Design note: a skinning vertex shader (captured by transform feedback, or inside the lit
// and shadow shaders) gathers four bone matrices per vertex from a uniform array, which on
// a software rasteriser costs several times what this plain loop over the same vertices
// costs; inside the shaders it would be paid again in every pass. The loop is compiled
// optimised in every build (frontend/CMakeLists.txt): a debug client's frame with several
// bodies in view depends on it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/expected.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/render_list.hpp"
#include "engine/render/skinned_mesh.hpp"

namespace hw::engine {
class World;
}

namespace hw::frontend {

// One bind-pose vertex as the skinning loop reads it: joints already checked against the
// skeleton, weights of the unused influences zero.
struct SkinVertex {
  float position[3];
  float normal[3];
  float uv[2];
  std::array<std::uint16_t, 4> joints;
  float weights[4];
};

// Packs a skinned mesh for skin_vertices. False (and `out` cleared) when a joint index is
// at or above `bone_count` or the per-vertex arrays are shorter than the positions.
bool pack_skin_vertices(const engine::SkinnedMesh& s, int bone_count, std::vector<SkinVertex>& out);

// Writes kSkinOutFloats floats per vertex into `out` (sized by the caller): the position
// and normal posed by the weighted sum of the vertices' bone matrices, the uv, and the
// colour of a plain material (all base layer). A normal that the pose collapses keeps its
// bind direction.
inline constexpr int kSkinOutFloats = 12;
void skin_vertices(const SkinVertex* in, std::size_t count, const engine::Mat4* bones, float* out);

class SkinnedRenderer {
 public:
  // Needs a current GL 3.3 context.
  static hw::Expected<std::unique_ptr<SkinnedRenderer>, std::string> create();
  ~SkinnedRenderer();

  // Skins every active skinned mesh renderer of the world whose pose changed.
  void skin(engine::World& world);
  // The skinned vertices of a draw item: a buffer of kOutFloats floats per vertex (position
  // 3, normal 3, uv 2, colour 4, the scene renderer's mesh layout), the item's element
  // buffer, and a vertex array with attributes 0 to 3 over them and the elements bound
  // (attributes 4 to 7 are enabled with divisor 1, for the per-instance model matrix the
  // scene renderer points at its instance buffer).
  struct Draw {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int index_count = 0;
  };
  static constexpr int kOutFloats = kSkinOutFloats;
  // True when the item is a skinned body skinned this frame; false leaves `out` alone.
  bool find(const engine::DrawItem& item, Draw& out) const;
  bool has(const engine::DrawItem& item) const {
    Draw d;
    return find(item, d);
  }
  int skinned_last_frame() const { return skinned_; }

 private:
  struct Gpu {
    engine::Ref<engine::SkinnedMeshRenderer> owner;
    std::weak_ptr<const engine::SkinnedMesh> source;
    const engine::Mesh* mesh = nullptr;
    unsigned draw_vao = 0, out_vbo = 0, ebo = 0;
    int index_count = 0, bone_count = 0;
    std::vector<SkinVertex> bind;  // the packed bind pose
    std::vector<float> posed;      // this pose's vertices, streamed to out_vbo
    std::uint64_t pose_version = ~0ull;
    std::uint64_t seen_frame = 0;
    bool ready = false;
  };
  SkinnedRenderer() = default;
  bool upload(Gpu& g, const engine::SkinnedMesh& s, int bone_count);
  void release(Gpu& g);

  std::unordered_map<const engine::SkinnedMeshRenderer*, Gpu> bodies_;
  std::vector<engine::Mat4> bones_;  // reused from frame to frame
  std::uint64_t frame_ = 0;
  int skinned_ = 0;
};

}  // namespace hw::frontend
