#include "game/death/dead_body.hpp"

#include <limits>
#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/avatar/humanoid.hpp"
#include "game/core/tags.hpp"
#include "game/death/death_names.hpp"
#include "game/shop/avatar_dress.hpp"
#include "game/shop/looks.hpp"

namespace hw::game {

using namespace engine;

namespace {

// An avatar that has just died may still be taking its dress call on a copy: look for it
// this long, then keep the default look.
constexpr float kLookSearchS = 3.0f;

// The figure lies dead from the start: "Die" (knees give, falls back, lies still) is its
// only state, as long as the avatar's own, and the bool "Dead" is set as on a dead avatar.
anim::ControllerRef dead_figure_controller() {
  auto c = std::make_shared<anim::AnimatorController>();
  c->name = "DeadBody";
  c->states.push_back(anim::make_clip("Die", 1.8f, false));
  c->default_state = "Die";
  return c;
}

GameObject* figure_of(GameObject& root) {
  Transform* t = root.transform().find("Figure");
  return t ? &t->game_object() : nullptr;
}

GameObject& build_body(World& w) {
  GameObject& root = w.create_object(std::string(death_names::kBodyTemplate));
  // Not the dead avatars' layer, which the match's cameras leave out: this body is what
  // every player sees of the dead.
  root.add_component<NetworkView>();
  // A dark stain on the ground under the body.
  GameObject& stain = w.create_object("Stain", &root);
  stain.transform().set_local_position({0, 0.01f, -0.5f});
  stain.transform().set_local_scale({1.1f, 0.01f, 1.5f});
  Material blood;
  blood.color = {0.3f, 0.03f, 0.03f, 1};
  add_primitive(stain, PrimitiveType::Cylinder, blood);

  GameObject& fig = add_humanoid_figure(w, root, 0, skin_tint(0), character_tint(0), layers::kDefault);
  auto* animator = fig.get_component<anim::Animator>();
  animator->controller = dead_figure_controller();
  animator->set_bool(body_params::kDead, true);
  root.add_component<DeadBodyLook>();
  return root;
}

}  // namespace

bool DeadBodyLook::take_look() {
  auto* view = game_object().get_component<NetworkView>();
  if (!view) return false;
  const int owner = view->owner_actor();
  const Vec3 here = transform().position();
  AvatarDress* best = nullptr;
  float best_d = std::numeric_limits<float>::max();
  for (AvatarDress* dress : world().find_objects_of_type<AvatarDress>()) {
    auto* v = dress->game_object().get_component<NetworkView>();
    if (!v || v->owner_actor() != owner || dress->character_shown < 0 || dress->skin_shown < 0) continue;
    const float d = glm::length(dress->transform().position() - here);
    if (d < best_d) {
      best_d = d;
      best = dress;
    }
  }
  if (!best) return false;
  GameObject* fig = figure_of(game_object());
  HumanoidBody* body = fig ? fig->get_component<HumanoidBody>() : nullptr;
  if (!body) return false;
  skin_shown = best->skin_shown;
  character_shown = best->character_shown;
  const auto n = static_cast<std::size_t>(kHumanoidParts);
  if (body->parts.size() >= n) {
    if (auto* r = body->parts[static_cast<int>(HumanoidPart::Jacket)].get())
      r->material.color = skin_tint(static_cast<std::size_t>(skin_shown));
    if (auto* r = body->parts[static_cast<int>(HumanoidPart::Trousers)].get())
      r->material.color = character_tint(static_cast<std::size_t>(character_shown));
  }
  if (body->built() != character_shown) body->build(character_shown);
  return true;
}

void DeadBodyLook::on_first_active() {
  if (take_look()) set_enabled(false);
}

void DeadBodyLook::update() {
  waited_s_ += world().time().delta_time();
  if (take_look() || waited_s_ >= kLookSearchS) set_enabled(false);
}

void register_death_templates(World& world) {
  world.templates().add(std::string(death_names::kBodyTemplate), build_body);
}

}  // namespace hw::game
