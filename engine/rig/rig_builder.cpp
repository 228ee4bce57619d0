#include "engine/rig/rig_builder.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/rig/two_bone_ik.hpp"

namespace hw::engine {

bool RigBuilder::build() {
  clear();
  bool ok = true;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    Bound b;
    Rig* rig = layers[i].rig.get();
    if (!rig) {
      world().log().error(logcat::game,
                          "RigBuilder on '" + game_object().name() + "': layer " + std::to_string(i) + " has no rig");
      ok = false;
    } else {
      b.rig = rig->ref<Rig>();
      for (RigConstraint* c : rig->game_object().get_components_in_children<RigConstraint>(true)) {
        if (c->bind()) b.constraints.push_back(c->ref<RigConstraint>());
        else ok = false;
      }
    }
    bound_.push_back(std::move(b));
  }
  built_ = true;
  ++build_count_;
  return ok;
}

void RigBuilder::clear() {
  for (auto& b : bound_)
    for (auto& c : b.constraints)
      if (c) c->unbind();
  bound_.clear();
  built_ = false;
}

void RigBuilder::evaluate() {
  for (std::size_t i = 0; i < bound_.size(); ++i) {
    if (i < layers.size() && !layers[i].active) continue;
    Rig* rig = bound_[i].rig.get();
    if (!rig || !rig->is_active_and_enabled()) continue;
    float lw = std::clamp(rig->weight, 0.0f, 1.0f);
    for (auto& cr : bound_[i].constraints) {
      RigConstraint* c = cr.get();
      if (!c || !c->is_active_and_enabled() || !c->bound()) continue;
      // Weight 0 still evaluates: the constraint hands the bones back their own pose.
      c->evaluate(lw * std::clamp(c->weight, 0.0f, 1.0f));
    }
  }
}

void RigBuilder::on_first_active() {
  if (!built_) build();
}

void RigBuilder::late_update() { evaluate(); }

}  // namespace hw::engine
