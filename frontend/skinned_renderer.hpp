#pragma once
// GPU skinning for the scene renderer. Once a frame, before the cameras draw, every active
// SkinnedMeshRenderer's bind-pose vertices run through a skinning vertex shader whose
// output is captured by transform feedback into a vertex buffer of the scene renderer's
// own layout (position, normal, uv). The scene renderer then draws that buffer with its
// ordinary shaders and the item's model matrix, so lights, shadows, fog and materials treat
// a skinned body like any other mesh, and its shadow moves with it.
//
// Design note: skinning inside the lit and shadow shaders would save the capture but ties
// every shading change to the skinning inputs; one capture per body per frame costs a few
// thousand vertices and keeps the two apart.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "base/expected.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/render_list.hpp"
#include "engine/render/skinned_mesh.hpp"

namespace hw::engine {
class World;
}

namespace hw::frontend {

class SkinnedRenderer {
 public:
  static constexpr int kMaxBones = 48;  // fits the vertex uniform budget GL 3.3 promises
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
  static constexpr int kOutFloats = 12;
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
    unsigned src_vao = 0, src_vbo = 0, draw_vao = 0, out_vbo = 0, ebo = 0;
    int vertex_count = 0, index_count = 0;
    std::uint64_t pose_version = ~0ull;
    std::uint64_t seen_frame = 0;
    bool ready = false;
  };
  SkinnedRenderer() = default;
  hw::Expected<void, std::string> init();
  void upload(Gpu& g, const engine::SkinnedMesh& s);
  void release(Gpu& g);

  unsigned program_ = 0;
  int bones_uniform_ = -1;
  std::unordered_map<const engine::SkinnedMeshRenderer*, Gpu> bodies_;
  std::uint64_t frame_ = 0;
  int skinned_ = 0;
};

}  // namespace hw::frontend
