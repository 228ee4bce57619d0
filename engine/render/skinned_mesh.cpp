#include "engine/render/skinned_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/skeletal_animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/mesh_filter.hpp"

namespace hw::engine {

bool SkinnedMesh::valid() const {
  if (!mesh || joints.size() != mesh->positions.size() || weights.size() != mesh->positions.size()) return false;
  for (std::size_t i = 0; i < joints.size(); ++i) {
    const Vec4& w = weights[i];
    if (w.x < 0 || w.y < 0 || w.z < 0 || w.w < 0) return false;
    if (std::fabs(w.x + w.y + w.z + w.w - 1.0f) > 1e-4f) return false;
    for (std::uint16_t j : joints[i])
      if (j >= bone_count) return false;
  }
  return true;
}

SkinInfluences strongest_four(const std::vector<std::pair<int, float>>& influences) {
  // Merge repeats of a bone, keep the four heaviest, normalise.
  std::vector<std::pair<int, float>> merged;
  for (auto [b, w] : influences) {
    if (b < 0 || !(w > 0)) continue;
    auto it = std::find_if(merged.begin(), merged.end(), [&](auto& m) { return m.first == b; });
    if (it != merged.end()) it->second += w;
    else merged.push_back({b, w});
  }
  std::sort(merged.begin(), merged.end(), [](auto& a, auto& b) { return a.second > b.second; });
  if (merged.size() > 4) merged.resize(4);
  SkinInfluences out;
  float sum = 0;
  for (auto& m : merged) sum += m.second;
  if (merged.empty() || sum <= 0) return out;
  out.weights = Vec4(0);
  for (std::size_t i = 0; i < merged.size(); ++i) {
    out.joints[i] = static_cast<std::uint16_t>(merged[i].first);
    out.weights[static_cast<int>(i)] = merged[i].second / sum;
  }
  // The remaining rounding goes to the heaviest, so the sum is 1 to the last bit we can.
  out.weights.x = 1.0f - (out.weights.y + out.weights.z + out.weights.w);
  return out;
}

Mesh skin_on_cpu(const SkinnedMesh& skinned, const std::vector<Mat4>& skin_matrices) {
  Mesh out = *skinned.mesh;
  for (std::size_t i = 0; i < out.positions.size(); ++i) {
    Mat4 m(0.0f);
    for (int k = 0; k < 4; ++k) {
      float w = skinned.weights[i][k];
      std::uint16_t j = skinned.joints[i][static_cast<std::size_t>(k)];
      if (w > 0 && j < skin_matrices.size()) m += skin_matrices[j] * w;
    }
    out.positions[i] = Vec3(m * Vec4(skinned.mesh->positions[i], 1.0f));
    if (i < out.normals.size()) {
      Vec3 n = glm::mat3(m) * skinned.mesh->normals[i];
      float len = glm::length(n);
      out.normals[i] = len > 1e-8f ? n / len : skinned.mesh->normals[i];
    }
  }
  return out;
}

void SkinnedMeshRenderer::set_skin(SkinnedMeshRef s) {
  skin = std::move(s);
  auto* filter = game_object().get_component<MeshFilter>();
  if (!filter) filter = &game_object().add_component<MeshFilter>();
  filter->mesh = skin ? skin->mesh : nullptr;
}

anim::SkeletalAnimator* SkinnedMeshRenderer::animator() {
  if (!bones) {
    if (auto* a = game_object().get_component_in_parent<anim::SkeletalAnimator>())
      bones = a->ref<anim::SkeletalAnimator>();
  }
  return bones.get();
}

}  // namespace hw::engine
