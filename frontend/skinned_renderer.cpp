#include "frontend/skinned_renderer.hpp"

#include <epoxy/gl.h>

#include <cmath>
#include <string>

#include "engine/anim/skeletal_animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"

namespace hw::frontend {

using namespace hw::engine;

bool pack_skin_vertices(const SkinnedMesh& s, int bone_count, std::vector<SkinVertex>& out) {
  out.clear();
  if (!s.mesh) return false;
  const Mesh& m = *s.mesh;
  const std::size_t n = m.positions.size();
  if (s.joints.size() < n || s.weights.size() < n) return false;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    SkinVertex& v = out[i];
    const Vec3& p = m.positions[i];
    Vec3 nr = i < m.normals.size() ? m.normals[i] : vec::up;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    v = {{p.x, p.y, p.z}, {nr.x, nr.y, nr.z}, {uv.x, uv.y}, s.joints[i], {0, 0, 0, 0}};
    for (int k = 0; k < 4; ++k) {
      float w = s.weights[i][k];
      if (!(w > 0.0f)) {
        v.joints[static_cast<std::size_t>(k)] = 0;  // an unused influence reads bone 0 with no weight
        continue;
      }
      if (v.joints[static_cast<std::size_t>(k)] >= bone_count) {
        out.clear();
        return false;
      }
      v.weights[k] = w;
    }
  }
  return true;
}

void skin_vertices(const SkinVertex* in, std::size_t count, const Mat4* bones, float* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const SkinVertex& v = in[i];
    // The blended matrix's upper three rows, column by column (glm is column-major).
    float m[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      const float w = v.weights[k];
      if (w == 0.0f) continue;
      const float* b = &bones[v.joints[static_cast<std::size_t>(k)]][0][0];
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) m[c * 3 + r] += b[c * 4 + r] * w;
    }
    float* o = out + i * kSkinOutFloats;
    const float *p = v.position, *n = v.normal;
    float len2 = 0;
    for (int r = 0; r < 3; ++r) {
      o[r] = m[r] * p[0] + m[3 + r] * p[1] + m[6 + r] * p[2] + m[9 + r];
      o[3 + r] = m[r] * n[0] + m[3 + r] * n[1] + m[6 + r] * n[2];
      len2 += o[3 + r] * o[3 + r];
    }
    if (len2 > 1e-12f) {
      const float inv = 1.0f / std::sqrt(len2);
      for (int r = 3; r < 6; ++r) o[r] *= inv;
    } else {
      for (int r = 0; r < 3; ++r) o[3 + r] = n[r];
    }
    o[6] = v.uv[0];
    o[7] = v.uv[1];
    o[8] = 1.0f;  // a plain material: all base layer
    o[9] = o[10] = o[11] = 0.0f;
  }
}

hw::Expected<std::unique_ptr<SkinnedRenderer>, std::string> SkinnedRenderer::create() {
  return std::unique_ptr<SkinnedRenderer>(new SkinnedRenderer());
}

SkinnedRenderer::~SkinnedRenderer() {
  for (auto& [k, g] : bodies_) release(g);
}

void SkinnedRenderer::release(Gpu& g) {
  if (g.draw_vao) glDeleteVertexArrays(1, &g.draw_vao);
  unsigned buffers[] = {g.out_vbo, g.ebo};
  for (unsigned b : buffers)
    if (b) glDeleteBuffers(1, &b);
  g = Gpu{};
}

bool SkinnedRenderer::upload(Gpu& g, const SkinnedMesh& s, int bone_count) {
  if (!pack_skin_vertices(s, bone_count, g.bind)) return false;
  if (!g.draw_vao) {
    glGenVertexArrays(1, &g.draw_vao);
    glGenBuffers(1, &g.out_vbo);
    glGenBuffers(1, &g.ebo);
  }
  const Mesh& m = *s.mesh;
  g.posed.assign(g.bind.size() * kOutFloats, 0.0f);
  g.index_count = static_cast<int>(m.indices.size());
  g.bone_count = bone_count;
  g.mesh = s.mesh.get();

  glBindVertexArray(g.draw_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.out_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.posed.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
  constexpr GLsizei out_stride = kOutFloats * sizeof(float);
  const int out_sizes[] = {3, 3, 2, 4};
  std::size_t offset = 0;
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
  g.pose_version = ~0ull;
  return true;
}

void SkinnedRenderer::skin(World& world) {
  ++frame_;
  skinned_ = 0;
  bool streamed = false;
  for (SkinnedMeshRenderer* r : world.find_objects_of_type<SkinnedMeshRenderer>()) {
    if (!r->is_active_and_enabled() || !r->skin || !r->skin->mesh || r->skin->mesh->positions.empty()) continue;
    anim::SkeletalAnimator* a = r->animator();
    if (!a || a->skin_matrices().empty()) continue;
    const auto& skin = a->skin_matrices();
    const int bone_count = static_cast<int>(skin.size());
    Gpu& g = bodies_[r];
    if (g.owner.get() != r) {
      release(g);
      g.owner = r->ref<SkinnedMeshRenderer>();
    }
    g.seen_frame = frame_;
    if (g.source.lock() != r->skin || (g.ready && g.bone_count != bone_count)) {
      g.source = r->skin;
      g.ready = upload(g, *r->skin, bone_count);
      if (!g.ready)
        world.log().error(logcat::render, "Skinned mesh on " + r->game_object().name() +
                                              " names bones its skeleton does not have (it has " +
                                              std::to_string(bone_count) + "); drawn unposed");
    }
    if (!g.ready) continue;
    if (g.pose_version == a->pose_version()) {
      ++skinned_;  // still current
      continue;
    }
    // The mesh is modelled in the skeleton object's space; the draw uses the renderer's.
    Mat4 to_renderer = glm::inverse(r->transform().local_to_world()) * a->transform().local_to_world();
    bones_.resize(skin.size());
    for (std::size_t i = 0; i < skin.size(); ++i) bones_[i] = to_renderer * skin[i];
    skin_vertices(g.bind.data(), g.bind.size(), bones_.data(), g.posed.data());
    // A fresh store each time: the draws of the last frame may still read the old one.
    const auto bytes = static_cast<GLsizeiptr>(g.posed.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, g.out_vbo);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g.posed.data());
    streamed = true;
    g.pose_version = a->pose_version();
    ++skinned_;
  }
  if (streamed) glBindBuffer(GL_ARRAY_BUFFER, 0);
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
