#include "game/death/dead_watch.hpp"

#include <algorithm>

#include "engine/ai/health.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/world_text.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/core/tags.hpp"
#include "game/match/local_avatar.hpp"
#include "game/match/match_end.hpp"

namespace hw::game {

using engine::GameObject;

void DeadSpectator::declare_methods(engine::MethodTable& t) {
  t.add("Spectate", &DeadSpectator::Spectate);
  t.add("Previous", &DeadSpectator::Previous);
  t.add("Next", &DeadSpectator::Next);
}

namespace {
bool is_dead(const GameObject& avatar) {
  auto* r = avatar.get_component<engine::DamageReceiver>();
  return r && r->dead;
}
}  // namespace

bool DeadSpectator::local_dead() const {
  GameObject* me = find_local_avatar(world());
  return me && is_dead(*me);
}

std::vector<GameObject*> DeadSpectator::living_others() const {
  std::vector<GameObject*> out;
  for (GameObject* o : world().find_all_with_tag(tags::kPlayer)) {
    auto* v = o->get_component<engine::NetworkView>();
    if (!v || v->is_mine() || o->destroy_pending() || is_dead(*o)) continue;
    out.push_back(o);
  }
  // The order the players joined in, the same on every screen.
  std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
    return a->get_component<engine::NetworkView>()->view_id < b->get_component<engine::NetworkView>()->view_id;
  });
  return out;
}

bool DeadSpectator::match_over() const {
  auto* end = world().find_object_of_type<MatchEnd>();
  return end && end->ended();
}

void DeadSpectator::on_first_active() {
  if (GameObject* c = camera.get()) c->set_active(false);
  show_buttons();
}

void DeadSpectator::show_buttons() {
  const bool dead = local_dead();
  if (GameObject* b = spectateButton.get()) b->set_active(dead && (spectating() || !living_others().empty()));
  for (auto* r : {&previousButton, &nextButton})
    if (GameObject* b = r->get()) b->set_active(dead && spectating());
  if (engine::ui::Text* t = watching.get()) t->game_object().set_active(dead && spectating());
}

void DeadSpectator::Spectate() {
  if (spectating()) {
    stop();
    return;
  }
  if (!local_dead()) return;
  step(+1);
}

void DeadSpectator::Previous() {
  if (spectating()) step(-1);
}
void DeadSpectator::Next() {
  if (spectating()) step(+1);
}

void DeadSpectator::step(int by) {
  std::vector<GameObject*> living = living_others();
  if (living.empty()) {
    stop();
    return;
  }
  auto at = std::find(living.begin(), living.end(), target_.get());
  std::ptrdiff_t n = static_cast<std::ptrdiff_t>(living.size());
  std::ptrdiff_t k = at == living.end() ? (by > 0 ? 0 : n - 1) : ((at - living.begin()) + by + n) % n;
  target_ = living[static_cast<std::size_t>(k)]->ref();
  hide_tag_of(target_.get());
  if (GameObject* c = camera.get()) c->set_active(true);
  show_buttons();
}

void DeadSpectator::hide_tag_of(GameObject* watched) {
  auto set_shown = [](GameObject* tag, bool on) {
    if (!tag) return;
    for (auto* t : tag->get_components_in_children<engine::WorldText>(true)) t->set_enabled(on);
  };
  set_shown(hidden_tag_.get(), true);
  engine::Transform* tag = watched ? watched->transform().find(avatar_parts::kPlayerText) : nullptr;
  hidden_tag_ = tag ? tag->game_object().ref() : engine::Ref<GameObject>();
  set_shown(hidden_tag_.get(), false);
}

void DeadSpectator::stop() {
  target_ = {};
  hide_tag_of(nullptr);
  if (GameObject* c = camera.get()) c->set_active(false);
  show_buttons();
}

void DeadSpectator::update() {
  if (match_over()) {
    if (spectating()) stop();
    if (auto* c = game_object().get_component<engine::ui::Canvas>()) c->set_enabled(false);
    // The death panel's own delayed steps may still switch it on: kept off every frame.
    if (engine::ui::Canvas* c = deathPanel.get()) c->set_enabled(false);
    return;
  }
  if (spectating() && !local_dead()) {
    stop();  // revived: the player's own view again
    return;
  }
  if (spectating()) {
    GameObject* t = target_.get();
    if (!t || t->destroy_pending() || is_dead(*t)) step(+1);  // the watched one died or left
  }
  show_buttons();
}

void DeadSpectator::late_update() {
  GameObject* t = target_.get();
  GameObject* c = camera.get();
  if (!t || !c) return;
  engine::Transform* head = t->transform().find(avatar_parts::kHead);
  engine::Transform* aim = t->transform().find(avatar_parts::kAimTarget);
  engine::Vec3 eye = head ? head->position() : t->transform().position() + engine::Vec3(0, 1.6f, 0);
  c->transform().set_position(eye);
  // Whose eyes these are: the name over their head.
  if (engine::ui::Text* name = watching.get())
    if (engine::Transform* label = t->transform().find(avatar_parts::kPlayerText))
      if (auto* w = label->game_object().get_component<engine::WorldText>()) name->set_text(w->text);
  engine::Vec3 ahead = aim ? aim->position() : eye + t->transform().forward();
  if (glm::length(ahead - eye) > 1e-3f) c->transform().look_at(ahead);
}

}  // namespace hw::game
