#include "frontend/skinned_renderer.hpp"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "engine/anim/skeletal_animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"

namespace hw::frontend {

using namespace hw::engine;

namespace {

constexpr const char* kSkinVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_joints;
layout(location = 4) in vec4 a_weights;
uniform mat4 u_bones[48];
out vec3 tf_pos;
out vec3 tf_normal;
out vec2 tf_uv;
out vec4 tf_color;
void main() {
  mat4 m = u_bones[int(a_joints.x)] * a_weights.x + u_bones[int(a_joints.y)] * a_weights.y +
           u_bones[int(a_joints.z)] * a_weights.z + u_bones[int(a_joints.w)] * a_weights.w;
  tf_pos = (m * vec4(a_pos, 1.0)).xyz;
  vec3 n = mat3(m) * a_normal;
  tf_normal = length(n) > 1e-6 ? normalize(n) : a_normal;
  tf_uv = a_uv;
  tf_color = vec4(1.0, 0.0, 0.0, 0.0);  // a plain material: all base layer
  gl_Position = vec4(0.0);
}
)";

constexpr const char* kSkinFragment = R"(#version 330 core
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

hw::Expected<GLuint, std::string> compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  glDeleteShader(s);
  return hw::Unexpected(std::string("skinning shader: ") + log);
}

}  // namespace

hw::Expected<std::unique_ptr<SkinnedRenderer>, std::string> SkinnedRenderer::create() {
  std::unique_ptr<SkinnedRenderer> r(new SkinnedRenderer());
  auto ok = r->init();
  if (!ok) return hw::Unexpected(ok.error());
  return r;
}

hw::Expected<void, std::string> SkinnedRenderer::init() {
  auto vs = compile(GL_VERTEX_SHADER, kSkinVertex);
  if (!vs) return hw::Unexpected(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, kSkinFragment);
  if (!fs) {
    glDeleteShader(*vs);
    return hw::Unexpected(fs.error());
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, *vs);
  glAttachShader(p, *fs);
  // The captured vertex is the scene renderer's layout: position, normal, uv, colour.
  const char* varyings[] = {"tf_pos", "tf_normal", "tf_uv", "tf_color"};
  glTransformFeedbackVaryings(p, 4, varyings, GL_INTERLEAVED_ATTRIBS);
  glLinkProgram(p);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    return hw::Unexpected(std::string("skinning program: ") + log);
  }
  program_ = p;
  bones_uniform_ = glGetUniformLocation(p, "u_bones");
  return {};
}

SkinnedRenderer::~SkinnedRenderer() {
  for (auto& [k, g] : bodies_) release(g);
  if (program_) glDeleteProgram(program_);
}

void SkinnedRenderer::release(Gpu& g) {
  if (g.src_vao) glDeleteVertexArrays(1, &g.src_vao);
  if (g.draw_vao) glDeleteVertexArrays(1, &g.draw_vao);
  unsigned buffers[] = {g.src_vbo, g.out_vbo, g.ebo};
  for (unsigned b : buffers)
    if (b) glDeleteBuffers(1, &b);
  g = Gpu{};
}

void SkinnedRenderer::upload(Gpu& g, const SkinnedMesh& s) {
  if (!g.src_vao) {
    glGenVertexArrays(1, &g.src_vao);
    glGenVertexArrays(1, &g.draw_vao);
    glGenBuffers(1, &g.src_vbo);
    glGenBuffers(1, &g.out_vbo);
    glGenBuffers(1, &g.ebo);
  }
  const Mesh& m = *s.mesh;
  std::vector<float> data;
  data.reserve(m.positions.size() * 16);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3& p = m.positions[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : vec::up;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    const auto& j = s.joints[i];
    const Vec4& w = s.weights[i];
    data.insert(data.end(),
                {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, static_cast<float>(j[0]), static_cast<float>(j[1]),
                 static_cast<float>(j[2]), static_cast<float>(j[3]), w.x, w.y, w.z, w.w});
  }
  g.vertex_count = static_cast<int>(m.positions.size());
  g.index_count = static_cast<int>(m.indices.size());
  g.mesh = s.mesh.get();

  glBindVertexArray(g.src_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.src_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  constexpr GLsizei in_stride = 16 * sizeof(float);
  const int sizes[] = {3, 3, 2, 4, 4};
  std::size_t offset = 0;
  for (int a = 0; a < 5; ++a) {
    glEnableVertexAttribArray(static_cast<GLuint>(a));
    glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, in_stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += static_cast<std::size_t>(sizes[a]);
  }

  glBindVertexArray(g.draw_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.out_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.positions.size() * kOutFloats * sizeof(float)), nullptr,
               GL_DYNAMIC_COPY);
  constexpr GLsizei out_stride = kOutFloats * sizeof(float);
  const int out_sizes[] = {3, 3, 2, 4};
  offset = 0;
  for (int a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(static_cast<GLuint>(a));
    glVertexAttribPointer(static_cast<GLuint>(a), out_sizes[a], GL_FLOAT, GL_FALSE, out_stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += static_cast<std::size_t>(out_sizes[a]);
  }
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(static_cast<GLuint>(4 + c));
    glVertexAttribDivisor(static_cast<GLuint>(4 + c), 1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  g.source = std::shared_ptr<const SkinnedMesh>();  // set by the caller
  g.pose_version = ~0ull;
}

void SkinnedRenderer::skin(World& world) {
  ++frame_;
  skinned_ = 0;
  std::vector<Mat4> bones;
  bool program_bound = false;
  for (SkinnedMeshRenderer* r : world.find_objects_of_type<SkinnedMeshRenderer>()) {
    if (!r->is_active_and_enabled() || !r->skin || !r->skin->mesh || r->skin->mesh->positions.empty()) continue;
    anim::SkeletalAnimator* a = r->animator();
    if (!a || a->skin_matrices().empty()) continue;
    Gpu& g = bodies_[r];
    if (g.owner.get() != r) {
      release(g);
      g.owner = r->ref<SkinnedMeshRenderer>();
    }
    g.seen_frame = frame_;
    if (g.source.lock() != r->skin) {
      if (static_cast<int>(a->skin_matrices().size()) > kMaxBones || r->skin->bone_count > kMaxBones) {
        world.log().error(logcat::render, "Skinned mesh on " + r->game_object().name() + " has more than " +
                                              std::to_string(kMaxBones) + " bones; drawn unposed");
        g.ready = false;
        g.source = r->skin;
        continue;
      }
      upload(g, *r->skin);
      g.source = r->skin;
      g.ready = true;
    }
    if (!g.ready) continue;
    if (g.pose_version == a->pose_version()) {
      ++skinned_;  // still current
      continue;
    }
    // The mesh is modelled in the skeleton object's space; the draw uses the renderer's.
    Mat4 to_renderer = glm::inverse(r->transform().local_to_world()) * a->transform().local_to_world();
    const auto& skin = a->skin_matrices();
    bones.resize(skin.size());
    for (std::size_t i = 0; i < skin.size(); ++i) bones[i] = to_renderer * skin[i];
    if (!program_bound) {
      glUseProgram(program_);
      glEnable(GL_RASTERIZER_DISCARD);
      program_bound = true;
    }
    glUniformMatrix4fv(bones_uniform_, static_cast<GLsizei>(bones.size()), GL_FALSE, glm::value_ptr(bones[0]));
    glBindVertexArray(g.src_vao);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, g.out_vbo);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, g.vertex_count);
    glEndTransformFeedback();
    g.pose_version = a->pose_version();
    ++skinned_;
  }
  if (program_bound) {
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glDisable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(0);
  }
  // Bodies gone for a second or more give their buffers back.
  for (auto it = bodies_.begin(); it != bodies_.end();) {
    if (frame_ - it->second.seen_frame > 60 || !it->second.owner.get()) {
      release(it->second);
      it = bodies_.erase(it);
    } else {
      ++it;
    }
  }
}

bool SkinnedRenderer::find(const DrawItem& item, Draw& out) const {
  if (!item.object) return false;
  auto* r = item.object->get_component<SkinnedMeshRenderer>();
  if (!r) return false;
  auto it = bodies_.find(r);
  if (it == bodies_.end() || !it->second.ready || it->second.seen_frame != frame_) return false;
  // The item must show this very mesh (the filter could have been changed behind it).
  if (!item.mesh || item.mesh.get() != it->second.mesh) return false;
  out.vao = it->second.draw_vao;
  out.vbo = it->second.out_vbo;
  out.ebo = it->second.ebo;
  out.index_count = it->second.index_count;
  return true;
}

}  // namespace hw::frontend
