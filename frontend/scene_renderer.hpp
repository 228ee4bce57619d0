#pragma once
// Draws a world's cameras with OpenGL 3.3: forward shading with the render list's lights
// (directional, point, spot cones), one shadow map for the first shadow-casting
// directional or spot light when the shadow mode is "all", distance fog, emission and a
// main texture per material. The scene goes to an off-screen target at the quality
// level's resolution scale; a final pass scales it to the window and applies the
// post-effects (vignette, grain, colour grading) of the main camera when its switch is on.
//
// Several cameras share the target: the lowest depth clears it to the background colour,
// later ones clear only depth inside their viewport (an overlay camera).
// World texts are not drawn here: they come back projected to window pixels, for the
// interface pass to draw with the interface font.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/expected.hpp"
#include "base/log.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_list.hpp"
#include "frontend/gl_program.hpp"
#include "frontend/texture_cache.hpp"

namespace hw::engine {
class World;
}  // namespace hw::engine

namespace hw::frontend {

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
  bool shadows = false;
  bool post_effects = false;
};

class SceneRenderer {
 public:
  // Needs a current GL 3.3 context. `texture_dir` holds NAME.png for materials' textures.
  static hw::Expected<std::unique_ptr<SceneRenderer>, std::string> create(std::string texture_dir);
  ~SceneRenderer();

  // Draws into the current framebuffer 0 of `width` x `height` pixels.
  RenderStats render(engine::World& world, int width, int height);
  const std::vector<ScreenText>& screen_texts() const { return texts_; }

 private:
  struct GpuMesh {
    std::weak_ptr<const engine::Mesh> source;
    unsigned vao = 0, vbo = 0, ebo = 0;
    int index_count = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool averaged = false;  // its mip levels hold an average of a drawn frame
  };
  explicit SceneRenderer(std::string texture_dir) : textures_(std::move(texture_dir), "Texture") {}
  hw::Expected<void, std::string> init();
  const GpuMesh& mesh(const std::shared_ptr<const engine::Mesh>& m);
  unsigned texture(const std::string& name, Logger& log);
  void ensure_scene_target(int w, int h);
  void ensure_shadow_target(int size);
  bool shadow_pass(const engine::RenderList& list, int size, float distance_m, engine::Mat4& out_matrix, int& out_light,
                   RenderStats& stats);
  void draw_camera(engine::World& world, const engine::RenderList& list, int vx, int vy, int vw, int vh,
                   bool clear_color, RenderStats& stats);
  void post_pass(const engine::PostEffectSettings* fx, const engine::RenderSettings& look, int width, int height,
                 float time_s);
  void collect_texts(const engine::RenderList& list, float vx, float vy, float vw, float vh, int window_h, float scale);
  void purge_meshes();

  GlProgram lit_, depth_, post_;
  unsigned empty_vao_ = 0, white_ = 0;
  Target scene_;
  unsigned shadow_fbo_ = 0, shadow_tex_ = 0;
  int shadow_size_ = 0;
  std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
  TextureCache textures_;
  std::vector<ScreenText> texts_;
  std::uint64_t frame_ = 0;
};

}  // namespace hw::frontend
