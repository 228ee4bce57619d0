#include "game/match/weeper.hpp"

#include <cmath>

#include "engine/ai/health.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/avatar/anim_sync.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/core/tags.hpp"
#include "game/match/hiding.hpp"
#include "game/match/local_avatar.hpp"
#include "game/match/match_bodies.hpp"
#include "game/match/match_names.hpp"
#include "game/match/monster.hpp"

namespace hw::game {

using namespace engine;

// ---- WeeperCopyGlide ---------------------------------------------------------------------

void WeeperCopyGlide::update() {
  auto* sync = game_object().get_component<weepersyncanimation>();
  auto* v = game_object().get_component<NetworkView>();
  if (!sync || !v || v->is_mine()) return;
  if (glm::length(sync->realPosition) < 1e-6f && !has_stream_) return;  // nothing received yet
  has_stream_ = true;
  float k = 1.0f - std::exp(-smoothing * world().time().delta_time());
  Vec3 at = transform().position();
  if (glm::length(sync->realPosition - at) > 6.0f) k = 1.0f;  // far behind (a late joiner): jump
  transform().set_position(at + (sync->realPosition - at) * k);
  transform().set_rotation(quat_slerp(transform().rotation(), sync->realRotation, k));
}

// ---- MatchAvatarKit -----------------------------------------------------------------------

namespace {
GameObject& sight_shape(World& w, GameObject& avatar, std::string_view name, Vec3 at) {
  GameObject& o = w.create_object(std::string(name), &avatar);
  o.set_layer(kIgnoreRaycastLayer);  // pointer and item rays from the avatar's camera pass through
  o.transform().set_local_position(at);
  return o;
}
}  // namespace

void MatchAvatarKit::update() {
  for (GameObject* a : world().find_all_with_tag(tags::kPlayer)) {
    auto* view = a->get_component<NetworkView>();
    if (!view || a->get_component<AiTarget>()) continue;
    equip_copy(*a, *view);
  }
  mark_hiding_avatars(world());
  GameObject* me = find_local_avatar(world());
  if (me && me != equipped.get()) equip(*me);
}

void MatchAvatarKit::equip_copy(GameObject& avatar, NetworkView& view) {
  // The AI of the master perceives every avatar.
  avatar.add_component<AiTarget>().eye_height = 1.6f;
  // An avatar whose template brings its health has it bound to its own death steps.
  if (avatar.get_component<DamageReceiver>()) return;
  // Every copy, on every client, in the same order: the owner streams its health after the
  // avatar's own values.
  auto& health = avatar.add_component<Health>();
  auto& receiver = avatar.add_component<DamageReceiver>();
  receiver.health = health.ref<Health>();
  // The death notification goes to the avatar's own death step ("die"), where it has one.
  for (const auto& c : avatar.components())
    if (c.get() != &receiver && c->has_method("die")) receiver.death_calls.push_back({c->ref(), "die"});
  view.observed.push_back(health.ref<Component>());
  view.observed.push_back(receiver.ref<Component>());
}

void MatchAvatarKit::equip(GameObject& avatar) {
  equipped = avatar.ref();
  if (!avatar.get_component<player>()) avatar.add_component<player>();
  if (!avatar.transform().find(match_names::kFpsPlayer)) {
    GameObject& fps = sight_shape(world(), avatar, match_names::kFpsPlayer, Vec3(0, 0.9f, 0));
    auto& c = fps.add_component<CapsuleCollider>();
    c.radius = 0.3f;
    c.height = 1.8f;
    c.set_trigger(true);
  }
  // What the level monster's line of sight must reach: "player1" the chest, "player2" the head.
  if (!avatar.transform().find(match_names::kPlayer1)) {
    auto& chest =
        sight_shape(world(), avatar, match_names::kPlayer1, Vec3(0, 1.1f, 0)).add_component<CapsuleCollider>();
    chest.radius = 0.25f;
    chest.height = 0.9f;
    chest.set_trigger(true);
    auto& head = sight_shape(world(), avatar, match_names::kPlayer2, Vec3(0, 1.65f, 0)).add_component<SphereCollider>();
    head.radius = 0.15f;
    head.set_trigger(true);
  }
  for (Hiding_System* h : world().find_objects_of_type<Hiding_System>()) h->Player = avatar.ref();
  for (Hiding_cam* h : world().find_objects_of_type<Hiding_cam>()) h->Player = avatar.ref();
}

// ---- templates ----------------------------------------------------------------------------

AiKind weeper_kind() {
  AiKind k;
  k.name = "Weeper";
  k.walk_speed = 1.4f;
  k.run_speed = 3.6f;
  k.radius = 0.45f;
  k.eye_height = 2.1f;
  k.sight.range = 26.0f;
  k.sight.angle_deg = 120.0f;
  k.hearing_range = 10.0f;
  k.attack_reach = 1.7f;
  k.attack_cooldown_s = 1.2f;
  k.attack_damage = 50.0f;
  k.lose_sight_s = 6.0f;
  k.patrol_radius = 25.0f;
  return k;
}

AiKind zombie_kind() {
  AiKind k;
  k.name = "Zombie";
  k.walk_speed = 0.8f;
  k.run_speed = 2.2f;
  k.eye_height = 1.6f;
  k.sight.range = 14.0f;
  k.sight.angle_deg = 100.0f;
  k.hearing_range = 7.0f;
  k.attack_reach = 1.5f;
  k.attack_cooldown_s = 1.6f;
  k.attack_damage = 20.0f;
  k.lose_sight_s = 3.0f;
  k.patrol_radius = 8.0f;
  return k;
}

namespace {

anim::ControllerRef creature_controller(const char* name) {
  auto c = std::make_shared<anim::AnimatorController>();
  c->name = name;
  c->states.push_back(anim::make_clip("Walk", 1.0f, true));
  c->states.push_back(anim::make_clip("Attack", 0.6f, false));
  c->transitions.push_back({"", "Attack", "Attack", true});
  c->default_state = "Walk";
  return c;
}

// A sensing trigger around the body: other code can find the creature by contact, and it
// never blocks a sight line or a pointer ray (layer 2).
void body_trigger(GameObject& root, float height) {
  auto& c = root.add_component<CapsuleCollider>();
  c.center = Vec3(0, height * 0.5f, 0);
  c.radius = 0.4f;
  c.height = height;
  c.set_trigger(true);
}

GameObject& build_weeper(World& w) {
  GameObject& root = w.create_object(std::string(match_names::kWeeperTemplate));
  root.set_layer(kIgnoreRaycastLayer);
  auto& view = root.add_component<NetworkView>();
  auto& animator = root.add_component<anim::Animator>();
  animator.controller = creature_controller("Weeper");
  // Its generated body: the walk, search and chase blend by the AI's "Speed".
  WeeperBody& body = add_weeper_body(w, root, kIgnoreRaycastLayer);
  body.speed_parameter = "Speed";
  body.walk_speed = weeper_kind().walk_speed;
  body.chase_speed = weeper_kind().run_speed;
  body.kill_state = "Attack";
  body.pace_steps = true;
  body_trigger(root, 2.5f);
  auto& sync = root.add_component<weepersyncanimation>();
  root.add_component<WeeperCopyGlide>();
  auto& agent = root.add_component<AiAgent>();
  agent.kind = weeper_kind();
  agent.stream_pose = false;  // weepersyncanimation carries the pose
  view.observed = {sync.ref<Component>(), agent.ref<Component>()};
  return root;
}

GameObject& build_zombie(World& w) {
  GameObject& root = w.create_object(std::string(match_names::kZombieTemplate));
  root.set_tag(std::string(match_names::kZombieTag));
  root.set_layer(kIgnoreRaycastLayer);
  auto& view = root.add_component<NetworkView>();
  root.add_component<anim::Animator>().controller = creature_controller("Zombie");
  // A generated body that shambles and grabs by the AI's "Speed" and "Attack".
  ZombieBody& body = add_zombie_body(w, root, kIgnoreRaycastLayer);
  body.walk_speed = zombie_kind().walk_speed;
  body.run_speed = zombie_kind().run_speed;
  body_trigger(root, 1.9f);
  auto& agent = root.add_component<AiAgent>();
  agent.kind = zombie_kind();
  view.observed = {agent.ref<Component>()};
  return root;
}

}  // namespace

void register_match_templates(World& world) {
  world.templates().add(std::string(match_names::kWeeperTemplate), build_weeper);
  world.templates().add(std::string(match_names::kZombieTemplate), build_zombie);
}

}  // namespace hw::game
