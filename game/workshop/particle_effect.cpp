#include "game/workshop/particle_effect.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace hw::game::workshop {

void ParticleEffect::on_created() { show(playing_); }

void ParticleEffect::show(bool on) {
  for (auto* r : game_object().get_components_in_children<::hw::engine::MeshRenderer>(true)) r->set_enabled(on);
}

void ParticleEffect::play() {
  for (auto* e : game_object().get_components_in_children<ParticleEffect>(true)) {
    if (e->playing_) continue;
    e->playing_ = true;
    ++e->starts_;
    e->show(true);
  }
}

void ParticleEffect::stop() {
  for (auto* e : game_object().get_components_in_children<ParticleEffect>(true)) {
    e->playing_ = false;
    e->show(false);
  }
}

}  // namespace hw::game::workshop
