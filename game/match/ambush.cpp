#include "game/match/ambush.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/tags.hpp"
#include "game/lobby/spawn_holders.hpp"
#include "game/match/match_names.hpp"

namespace hw::game {

using engine::GameObject;

const std::vector<engine::Ref<engine::Transform>>& aitrigger1::points(SpawnGameManagerMonster& h) {
  return h.spawnPoints;
}
const std::vector<engine::Ref<engine::Transform>>& aitrigger2::points(SpawnGameManagerMonster& h) {
  return h.spawnPoints2;
}

template <class Self>
void AmbushZone<Self>::declare_methods(engine::MethodTable& t) {
  t.add(std::string(match_names::kDropCall), &Self::Drop).remote_call();
  t.add("spawn2", &Self::spawn2);
}

template <class Self>
void AmbushZone<Self>::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag(tags::kPlayer)) return;
  if (!network().client().is_master_client() && network().in_room()) return;
  if (engine::NetworkView* v = view()) v->rpc(std::string(match_names::kDropCall), net::Target::All);
}

template <class Self>
void AmbushZone<Self>::on_trigger_exit(engine::Collider& other) {
  if (!other.game_object().compare_tag(tags::kPlayer)) return;
  start_routine(wait_then_spawn());
}

template <class Self>
engine::Routine AmbushZone<Self>::wait_then_spawn() {
  co_await engine::wait_seconds(1.0f);
  spawn2();
}

template <class Self>
void AmbushZone<Self>::Drop() {
  engine::NetworkSystem& net = network();
  for (GameObject* z : world().find_all_with_tag(match_names::kZombieTag)) {
    auto* v = z->get_component<engine::NetworkView>();
    // Ours in the room: gone for everybody, so a later joiner is not sent a driverless zombie.
    if (v && net.in_room() && v->view_id > 0 && v->is_mine() && !v->is_scene_view()) net.destroy(*z);
    else world().destroy(*z);
  }
}

template <class Self>
void AmbushZone<Self>::spawn2() {
  engine::NetworkSystem& net = network();
  // Master when the wait ends, not when it began.
  if (net.in_room() ? !net.client().is_master_client() : false) return;
  SpawnGameManagerMonster* holder = SpawnGameManagerMonster::Instance(world());
  if (!holder) {
    world().log().error(logcat::game, type_name() + ": the scene has no monster spawn-point holder");
    return;
  }
  SpawnPose pose;
  if (!draw_spawn_pose(world(), Self::points(*holder), type_name(), pose)) return;
  if (i < 0 || i >= static_cast<int>(AllCharacters.size())) {
    world().log().error(logcat::game, type_name() + ": AllCharacters has no element " + std::to_string(i));
    return;
  }
  // A room object: a master leaving mid-match hands its zombies to the next one.
  GameObject* made =
      net.instantiate_room_object(AllCharacters[static_cast<std::size_t>(i)], pose.position, pose.rotation);
  controller = made ? made->ref() : engine::Ref<GameObject>();
}

template class AmbushZone<aitrigger1>;
template class AmbushZone<aitrigger2>;

}  // namespace hw::game
