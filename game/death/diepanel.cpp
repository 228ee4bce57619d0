#include "game/death/diepanel.hpp"

#include <functional>

#include "engine/ai/health.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/canvas.hpp"
#include "game/avatar/custom_character_controller.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/death/death_names.hpp"
#include "game/match/match_names.hpp"
#include "game/shop/board_mission.hpp"

namespace hw::game {

using engine::GameObject;
namespace names = death_names;

engine::GameObject* find_post_effects(engine::World& world) {
  if (GameObject* o = world.find_with_tag(names::kPostFxTag)) return o;
  // Lookups see active objects only; the switched-off effects are still the level's.
  std::function<GameObject*(GameObject&)> walk = [&](GameObject& o) -> GameObject* {
    if (o.compare_tag(names::kPostFxTag) && !o.destroy_pending()) return &o;
    for (engine::Transform* c : o.transform().children())
      if (GameObject* f = walk(c->game_object())) return f;
    return nullptr;
  };
  for (GameObject* root : world.root_objects())
    if (GameObject* f = walk(*root)) return f;
  return nullptr;
}

void bind_death_steps(engine::DamageReceiver& receiver, GameObject& avatar) {
  for (std::string_view method : {names::kDropCamDie, names::kDropLightDie, names::kDropGun, names::kDie})
    for (const auto& c : avatar.components()) {
      if (c.get() == &receiver || !c->has_method(method)) continue;
      bool bound = false;
      for (const engine::DeathCall& d : receiver.death_calls)
        bound = bound || (d.target.get() == c.get() && d.method == method);
      if (!bound) receiver.death_calls.push_back({c->ref(), std::string(method)});
    }
}

void diepanel::declare_methods(engine::MethodTable& t) {
  t.add(std::string(names::kDie), &diepanel::die);
  t.add(std::string(names::kSendNick), &diepanel::SendNick);
  t.add(std::string(names::kDiePanel), &diepanel::DiePanel);
  t.add(std::string(names::kDisableFX), &diepanel::DisableFX);
  t.add(std::string(names::kPlayerDieText), &diepanel::PlayerDieText).remote_call();
  t.add(std::string(names::kSpawnDel), &diepanel::SpawnDel).remote_call();
  t.add(std::string(names::kPlayerT), &diepanel::PlayerT).remote_call();
}

bool diepanel::mine() const {
  const engine::NetworkView* v = PV.get();
  return !v || v->is_mine();
}

// The owner sends the calls; what another sender names is refused.
bool diepanel::from_owner(const char* call) const {
  const engine::NetworkView* v = PV.get();
  auto* net = world().system<engine::NetworkSystem>();
  if (!v || !net || !net->in_room()) return true;
  int sender = net->current_sender();
  if (sender == 0 || sender == v->owner_actor()) return true;
  world().log().warning(logcat::game, std::string(call) + " for " + game_object().name() + " from actor " +
                                          std::to_string(sender) + ", who does not own it, ignored");
  return false;
}

engine::ui::Canvas* diepanel::player_canvas() const {
  GameObject* p = player.get();
  return p ? p->get_component_in_children<engine::ui::Canvas>(true) : nullptr;
}

void diepanel::on_created() {
  engine::World& w = world();
  keys::clear(w.prefs(), keys::kVozrd);
  if (auto* v = game_object().get_component<engine::NetworkView>()) PV = v->ref<engine::NetworkView>();
  if (!player) player = game_object().ref();
  // The canvas inside the avatar is the owner's: other players' copies never draw it.
  if (!mine())
    if (auto* c = player_canvas()) c->set_enabled(false);
  if (GameObject* panel = w.find(names::kCanvasDie)) {
    if (auto* c = panel->get_component<engine::ui::Canvas>()) {
      canvas = c->ref<engine::ui::Canvas>();
      c->set_enabled(false);
    } else {
      w.log().error(logcat::game, "diepanel on " + game_object().name() + ": CanvasDie has no canvas");
    }
    if (auto* a = panel->get_component<engine::anim::Animator>()) animator = a->ref<engine::anim::Animator>();
    else w.log().error(logcat::game, "diepanel on " + game_object().name() + ": CanvasDie has no animator");
  } else {
    w.log().error(logcat::game, "diepanel on " + game_object().name() + ": no scene object named CanvasDie");
  }
  if (GameObject* p = player.get())
    if (auto* m = p->get_component<MissionComplite>()) missionComplite = m->ref<MissionComplite>();
  if (!MyPlayer)
    if (auto* c = game_object().get_component<CustomCharacterController>())
      MyPlayer = c->ref<CustomCharacterController>();
}

void diepanel::on_first_active() {
  if (GameObject* fx = find_post_effects(world())) postprocessing = fx->ref();
  else world().log().error(logcat::game, "diepanel on " + game_object().name() + ": no object tagged POSTFX");
  invoke(names::kDisableFX, 3.0f);
}

void diepanel::DisableFX() {
  if (GameObject* fx = postprocessing.get()) {
    fx->set_active(false);
    fx->set_layer(layers::kPostEffectsOff);
  }
}

void diepanel::die() {
  if (!mine()) return;
  engine::World& w = world();
  GameObject* p = player.get();
  if (!p) {
    w.log().error(logcat::game, "diepanel on " + game_object().name() + ": no player");
    return;
  }
  dead_ = true;
  auto& prefs = w.prefs();
  keys::clear(prefs, keys::kPosX);
  keys::clear(prefs, keys::kPosY);
  keys::clear(prefs, keys::kPosZ);
  engine::Vec3 at = p->transform().position();
  keys::set(prefs, keys::kPosX, at.x);
  keys::set(prefs, keys::kPosY, at.y);
  keys::set(prefs, keys::kPosZ, at.z);
  if (auto* c = player_canvas()) c->set_enabled(false);
  if (GameObject* fx = postprocessing.get()) fx->set_active(true);
  w.log().info(logcat::game, std::string(names::kNameLog) + engine::NetworkSystem::of(w).client().nickname());
  invoke(names::kSendNick, 0.01f);
  invoke(names::kDiePanel, 2.0f);
  if (auto* v = PV.get()) v->rpc(std::string(names::kSpawnDel), net::Target::All);
  else SpawnDel();
  vozrd = false;
}

void diepanel::SendNick() {
  if (auto* v = PV.get()) v->rpc(std::string(names::kPlayerDieText), net::Target::All);
  else PlayerDieText();
}

void diepanel::set_body_layers(int avatar_layer, int parts_layer) {
  if (GameObject* p = player.get()) p->set_layer(avatar_layer);
  CustomCharacterController* c = MyPlayer.get();
  if (!c) return;
  for (auto* part :
       {&c->player1, &c->player2, &c->player3, &c->player4, &c->player5, &c->player6, &c->player7, &c->player8})
    if (GameObject* o = part->get()) o->set_layer(parts_layer);
}

void diepanel::PlayerDieText() {
  if (!from_owner("PlayerDieText")) return;
  set_body_layers(layers::kDeadPlayers, layers::kDeadPlayers);
  if (!mine()) return;
  if (auto* m = missionComplite.get()) m->set_enabled(false);
  i = 0;
  GameObject* p = player.get();
  if (!p) return;
  p->transform().set_rotation(engine::quat_identity());
  if (i >= static_cast<int>(AllCharacters.size())) {
    world().log().error(logcat::game, "diepanel on " + game_object().name() + ": no body template in AllCharacters");
    return;
  }
  engine::NetworkSystem::of(world()).instantiate(AllCharacters[static_cast<std::size_t>(i)], p->transform().position(),
                                                 engine::quat_identity());
}

void diepanel::DiePanel() {
  if (auto* c = canvas.get()) c->set_enabled(true);
  if (auto* a = animator.get()) a->set_bool(names::kIsDie, true);
}

void diepanel::SpawnDel() {
  if (!from_owner("SpawnDel")) return;
  if (GameObject* weeper = world().find(match_names::kWeeperInstance)) world().destroy(*weeper);
  if (auto* c = player_canvas()) c->set_enabled(false);
}

void diepanel::fixed_update() {
  if (!mine()) return;
  if (keys::get(world().prefs(), keys::kVozrd) != 1 || vozrd) return;
  if (auto* v = PV.get()) v->rpc(std::string(names::kPlayerT), net::Target::All);
  else PlayerT();
}

void diepanel::PlayerT() {
  if (!from_owner("PlayerT")) return;
  bool own = mine();
  set_body_layers(layers::kLivingAvatar, own ? layers::kPlayerChar : layers::kPlayerChar2);
  if (!own) return;
  engine::World& w = world();
  GameObject* p = player.get();
  if (!p) return;
  if (auto* c = player_canvas()) c->set_enabled(true);
  // Alive again and able to die again: the receiver stays, its dead flag cleared.
  auto* receiver = p->get_component<engine::DamageReceiver>();
  auto* health = p->get_component<engine::Health>();
  if (receiver) receiver->dead = false;
  if (health) health->current = std::min(names::kRevivedHealth, health->maximum);
  auto& prefs = w.prefs();
  engine::Vec3 to(keys::get(prefs, keys::kPosX), keys::get(prefs, keys::kPosY), keys::get(prefs, keys::kPosZ));
  p->transform().set_position(to);
  if (auto* body = p->get_component<engine::Rigidbody>()) body->set_velocity(engine::Vec3(0));
  keys::clear(prefs, keys::kVozrd);
  vozrd = true;
  dead_ = false;
  // A revival that comes before the death's own delayed steps (a request that was already
  // pending) ends them: no body after the revival, no death panel over a living player.
  cancel_invoke(names::kSendNick);
  cancel_invoke(names::kDiePanel);
  if (auto* c = canvas.get()) c->set_enabled(false);
  if (GameObject* fx = postprocessing.get()) fx->set_active(false);
  i = 0;
  // This player's own body, where the lookup by name could find another dead player's,
  // which only its owner can take out of the room.
  deadPlayer5 = {};
  std::vector<GameObject*> bodies;
  for (GameObject* o : w.root_objects())
    if (o->active_in_hierarchy() && !o->destroy_pending() && o->name() == names::kBodyInstance) bodies.push_back(o);
  for (GameObject* o : bodies) {
    auto* v = o->get_component<engine::NetworkView>();
    if (!v || v->is_mine()) {
      deadPlayer5 = o->ref();
      break;
    }
  }
  if (!deadPlayer5)
    if (GameObject* o = w.find(names::kBodyInstance)) deadPlayer5 = o->ref();
  if (GameObject* body = deadPlayer5.get()) engine::NetworkSystem::of(w).destroy(*body);
}

}  // namespace hw::game
