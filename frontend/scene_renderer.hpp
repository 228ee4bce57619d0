#pragma once
// Draws a world's cameras with OpenGL 3.3: forward shading with the render list's lights
// (directional, point, spot cones), up to three shadow maps (the render list's shadow
// lights: the flashlight's cone, the moon) when the shadow mode is "all", distance fog,
// emission, and per material either a main texture or a generated material (albedo,
// normal and roughness maps, blended ground layers, cut-out leaves).
//
// Items that share a mesh and a material are drawn in one instanced call (a single
// object is a batch of one): a forest of a few hundred trees costs a handful of calls. The scene goes to an off-screen
// target at the quality level's resolution scale; a final pass scales it to the window and applies the post-effects
// (vignette, grain, colour grading) of the main camera when its switch is on.
//
// Several cameras share the target: the lowest depth clears it to the background colour,
// later ones clear only depth inside their viewport (an overlay camera).
// World texts are not drawn here: they come back projected to window pixels, for the
// interface pass to draw with the interface font.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/expected.hpp"
#include "base/log.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_list.hpp"
#include "frontend/gl_program.hpp"
#include "frontend/skinned_renderer.hpp"
#include "frontend/texture_cache.hpp"

namespace hw::engine {
class World;
}  // namespace hw::engine

namespace hw::frontend {

// A run of a big mesh's indices with a sphere around its triangles (mesh space).
struct MeshChunk {
  int first = 0, count = 0;  // in indices
  engine::Vec3 center{0, 0, 0};
  float radius = 0;
};

struct ScreenText {
  std::string text;
  engine::Vec2 center_px;  // window pixels, origin top-left
  float size_px = 16;
  engine::Vec4 color{1, 1, 1, 1};
  float depth_m = 0;
};

struct RenderStats {
  int cameras = 0;
  int items = 0;
  int lights = 0;
  int draw_calls = 0;
  long long triangles = 0;  // drawn for the cameras (not the shadow maps)
  int shadow_maps = 0;
  bool shadows = false;
  bool post_effects = false;
};

class SceneRenderer {
 public:
  // Needs a current GL 3.3 context. `texture_dir` holds NAME.png for materials' textures;
  // generated materials come from the world's content cache, made on first use.
  static hw::Expected<std::unique_ptr<SceneRenderer>, std::string> create(std::string texture_dir);
  ~SceneRenderer();

  // Draws into the current framebuffer 0 of `width` x `height` pixels.
  RenderStats render(engine::World& world, int width, int height);
  // The measuring baseline: the same visible triangles, instanced alike, with one flat
  // shader, no textures, lights, shadows or post pass; it ends when the GPU is done.
  RenderStats render_bare(engine::World& world, int width, int height);
  const std::vector<ScreenText>& screen_texts() const { return texts_; }

 private:
  struct GpuMesh {
    std::weak_ptr<const engine::Mesh> source;
    unsigned vao = 0, vbo = 0, ebo = 0;
    int index_count = 0;
    std::vector<MeshChunk> chunks;  // empty: drawn whole
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    // (The average's:) `luma` holds the mean of a drawn frame; `pending`: a newer small
    // picture waits to be read back.
    bool averaged = false, pending = false;
    float luma = 0;
  };
  struct GpuMaterial {
    unsigned albedo = 0, normal = 0;  // 0: not a generated material
  };
  struct ShadowMap {
    unsigned fbo = 0, tex = 0;
    int size = 0;
  };
  // A run of instances in instance_data_: the first `visible` are seen by the camera, the
  // rest only cast shadows into the view.
  struct Batch {
    const engine::DrawItem* item = nullptr;
    std::size_t first = 0;
    int visible = 0, count = 0, casters = 0;
    bool sliced = false;  // its lit draws are slabs of it (see LitDraw), drawn outside the depth pre-pass
  };
  // One lit draw: copies of a batch (or, of a single copy of a chunked mesh, a run of its
  // chunks) that the same lights reach. `lights`: bit i for light i of the camera's list;
  // `shadowed`: those of them that read their shadow map there.
  struct LitDraw {
    const Batch* batch = nullptr;
    std::size_t first = 0;
    int count = 0;
    int chunk_begin = 0, chunk_end = 0;  // chunks [begin, end) of the mesh; empty: the whole mesh
    std::uint8_t lights = 0, shadowed = 0;
    // A long single object (a road) is drawn in slabs across its length, each clipped to
    // where dot(clip[i], (p, 1)) >= 0, so that a lamp by one end does not light all of it.
    bool clipped = false;
    bool counted = true;  // its triangles go into the stats (a slab's only once for the object)
    std::array<engine::Vec4, 2> clip{};
  };
  explicit SceneRenderer(std::string texture_dir) : textures_(std::move(texture_dir), "Texture") {}
  hw::Expected<void, std::string> init();
  // `shadow_maps`: how many of the first lights own a shadow map. `detail`: the quality level (0 without normal maps
  // and highlights, 1 adds them, 2 filters textures anisotropically). `layered`: for blended materials. `clipped`:
  // for the slabs of a sliced object.
  static hw::Expected<GlProgram, std::string> build_lit(int lights, int shadow_maps, int detail, bool layered,
                                                        bool clipped);
  GlProgram* lit_program(engine::World& world, int lights, int shadow_maps, int detail, bool layered, bool clipped);
  const GpuMesh& mesh(const std::shared_ptr<const engine::Mesh>& m);
  const GpuMesh& item_mesh(const engine::DrawItem& item);
  void bind_instances(const GpuMesh& g, std::size_t first);
  // Draws `count` copies from `first` of the instance buffer; of a single copy of a chunked
  // mesh only the chunks inside `planes`. Returns the triangles drawn.
  long long draw_copies(const GpuMesh& g, std::size_t first, int count, const std::array<engine::Vec4, 6>& planes,
                        RenderStats& stats);
  unsigned texture(const std::string& name, Logger& log);
  const GpuMaterial& material(engine::World& world, const std::string& name);
  void bind_material(engine::World& world, const engine::Material& m);
  // A run of instances of one batch drawn into a depth pass.
  struct DepthDraw {
    const Batch* batch = nullptr;
    std::size_t first = 0;
    int count = 0;
  };
  // `cull_closed`: closed meshes draw their front faces only (for a shadow map).
  void depth_batches(engine::World& world, const engine::Mat4& view_proj, const std::vector<DepthDraw>& draws,
                     RenderStats& stats, bool cull_closed = false);
  // The mesh is a closed surface wound the way its normals point (cached per mesh).
  bool closed_outward(const std::shared_ptr<const engine::Mesh>& m);
  void ensure_scene_target(int w, int h);
  void ensure_shadow_target(int index, int size);
  void prepare_batches(const engine::RenderList& list);
  // Each shadow map's light view and its casters (copies appended to instance_data_);
  // returns how many maps.
  int plan_shadows(const engine::RenderList& list, const engine::QualityPreset& preset);
  // Splits the batches' camera copies into runs by the lights that reach them, so that each
  // draws with a lit program built for those lights only: a software rasteriser pays a
  // light's full shading on every pixel of a draw whose program has it, reached or not.
  void plan_lit_draws(const engine::RenderList& list, int lights, int maps, const std::array<engine::Vec4, 6>& view);
  void plan_lit_batch(Batch& b, std::vector<LitDraw>& out, const engine::RenderList& list, int lights, int maps,
                      const std::array<engine::Vec4, 6>& view);
  long long draw_lit(const LitDraw& d, RenderStats& stats);
  void upload_instances();
  void shadow_passes(engine::World& world, int maps, engine::Mat4* out_matrices, RenderStats& stats);
  RenderStats render_frame(engine::World& world, int width, int height, bool bare);
  void draw_camera(engine::World& world, const engine::RenderList& list, int vx, int vy, int vw, int vh,
                   bool clear_color, RenderStats& stats);
  void draw_bare(const engine::RenderList& list, int vx, int vy, int vw, int vh, bool clear_color, RenderStats& stats);
  void post_pass(const engine::PostEffectSettings* fx, const engine::RenderSettings& look, int width, int height,
                 float time_s);
  // The small picture of the scene's brightness (see kReduceFragment), and its mean read back.
  void draw_average();
  void read_average();
  void collect_texts(const engine::RenderList& list, float vx, float vy, float vw, float vh, int window_h, float scale);
  void purge_meshes();

  // Lit programs by clipping, detail, layers, shadow maps and light count (built when first
  // needed); lit_ is the one in use.
  std::array<GlProgram, 2 * 3 * 2 * 4 * 9> lit_variants_;
  GlProgram* lit_ = nullptr;
  GlProgram depth_, depth_cutout_, bare_, post_, reduce_;
  unsigned empty_vao_ = 0, white_ = 0, flat_normal_ = 0, instance_vbo_ = 0;
  Target scene_, average_;
  const engine::World* average_world_ = nullptr;  // whose view the average is of (compared only)
  std::array<ShadowMap, 3> shadow_maps_;
  std::vector<int> light_shadow_;  // per light of the list: its shadow map or -1
  std::vector<Batch> opaque_, clear_;
  std::vector<LitDraw> lit_opaque_, lit_clear_;
  std::array<std::array<engine::Vec4, 6>, 3> shadow_planes_{};  // each map's light frustum
  std::vector<engine::Mat4> instance_data_;
  std::vector<engine::Vec4> instance_bounds_;  // per camera copy: its sphere (centre, radius)
  struct ShadowPlan {
    int light_index = 0, size = 0;
    engine::Mat4 light_vp{1.0f};
    std::vector<DepthDraw> draws;
  };
  std::array<ShadowPlan, 3> shadow_plans_;
  std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
  std::unordered_map<const engine::Mesh*, std::pair<std::weak_ptr<const engine::Mesh>, bool>> closed_;
  std::unordered_map<std::string, GpuMaterial> gpu_materials_;
  TextureCache textures_;
  std::vector<ScreenText> texts_;
  std::uint64_t frame_ = 0;
  std::unique_ptr<SkinnedRenderer> skinned_;  // GPU skinning of skinned bodies
  GpuMesh skinned_gpu_;                       // the body item_mesh() handed out last
};

}  // namespace hw::frontend
