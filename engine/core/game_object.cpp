#include "engine/core/game_object.hpp"

#include "engine/core/world.hpp"

namespace hw::engine {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::set_layer(int layer) {
  HW_ASSERT(layer >= 0 && layer < 32, "layers are 0..31");
  // Without HW_ASSERTS the check is compiled out and the value is clamped: 40 becomes 31, -3
  // becomes 0.
  layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}

void GameObject::set_layer_recursive(int layer) {
  set_layer(layer);
  for (Transform* c : transform_.children()) c->game_object().set_layer_recursive(layer);
}

GameObject* GameObject::parent() const { return transform_.parent() ? &transform_.parent()->game_object() : nullptr; }

void GameObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  refresh_active_in_hierarchy(true);
}

void GameObject::refresh_active_in_hierarchy(bool run_hooks) {
  GameObject* p = parent();
  bool now = active_self_ && (p ? p->active_in_hierarchy_ : true);
  // Children depend only on this flag and their own, so an unchanged value ends the walk.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  if (run_hooks) {
    if (now) {
      awaken_components();
    } else {
      world_->routines().stop_for_object(id_);
      for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->run_disabled();
    }
  }
  // Index loop: hooks may add children.
  for (std::size_t i = 0; i < transform_.children().size(); ++i)
    transform_.children()[i]->game_object().refresh_active_in_hierarchy(run_hooks);
}

void GameObject::awaken_components() {
  // Components still waiting for a build scope to close are woken by the scope.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed() || c.destroy_pending_) continue;
    if (!c.created()) {
      if (world_->building()) continue;
      c.run_created();
    }
    // Components not reached yet stay uncreated until the next activation.
    if (!active_in_hierarchy_) return;  // a hook deactivated us
    if (c.enabled_ && !c.effective_enabled_) c.run_enabled();
  }
}

Component& GameObject::attach(std::shared_ptr<Component> c, const MethodTable& methods) {
  c->object_ = this;
  c->methods_ = &methods;
  c->id_ = world_->next_id();
  c->alive_ = world_->pools_.make_token();
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->register_component(ref);
  if (active_in_hierarchy_ && !world_->building() && !destroy_pending_) {
    ref.run_created();
    if (ref.enabled_ && active_in_hierarchy_) ref.run_enabled();
  }
  return ref;
}

}  // namespace hw::engine
