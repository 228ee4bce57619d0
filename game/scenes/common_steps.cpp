#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/quality.hpp"
#include "engine/scene/camera.hpp"
#include "engine/scene/overview_camera.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/tags.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/spawn_g.hpp"
#include "game/lobby/spawn_holders.hpp"
#include "game/scenes/scene_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

namespace {
void index_objects(SceneContext& ctx, GameObject& o) {
  ctx.level_objects.emplace(o.name(), &o);
  for (engine::Transform* c : o.transform().children()) index_objects(ctx, c->game_object());
}

template <class Holder>
Holder& make_holder(SceneContext& ctx, const std::string& name) {
  GameObject& o = ctx.world.create_object(name);
  return o.add_component<Holder>();
}

// Points become children of the holder, so the poses are local to it. Numbering restarts at 0 on
// each call, so a holder filled from two lists has two children named "SpawnPoint (0)".
void fill_points(SceneContext& ctx, GameObject& holder, const std::vector<ObjectDescription>& poses,
                 std::vector<engine::Ref<engine::Transform>>& out) {
  int n = 0;
  for (const ObjectDescription& pose : poses) {
    GameObject& p = ctx.world.create_object("SpawnPoint (" + std::to_string(n++) + ")", &holder);
    p.transform().set_local_position(pose.position);
    p.transform().set_local_euler_angles(pose.euler);
    out.push_back(transform_ref(p));
  }
}

template <class Holder>
void holder_from_level(SceneContext& ctx, const char* list) {
  auto it = ctx.level.spawn_points.find(list);
  // A level without this list gets no holder, so code that asks for Instance() must cope with
  // null.
  if (it == ctx.level.spawn_points.end()) return;
  Holder& h = make_holder<Holder>(ctx, list);
  fill_points(ctx, h.game_object(), it->second, h.spawnPoints);
}

template <class Spawner>
void make_spawner(SceneContext& ctx, const SpawnerPlacement& s) {
  GameObject& o = ctx.world.create_object(s.name);
  o.transform().set_position(s.pose.position);
  o.transform().set_euler_angles(s.pose.euler);
  // The spawner sends its call through view(), so the object gets its network view before the
  // component.
  ctx.add_scene_view(o);
  auto& sp = o.add_component<Spawner>();
  // SpawnGg reads both of these fields, so the component's hooks must not run until they are set.
  sp.i = s.i;
  sp.AllCharacters = s.templates;
}
}  // namespace

void build_level_objects(SceneContext& ctx) {
  for (const ObjectDescription& d : ctx.level.objects) index_objects(ctx, build_object(ctx.world, d));
  if (ctx.level.outdoors) {
    OutdoorsPlan plan = *ctx.level.outdoors;
    for (const auto& [holder, points] : ctx.level.spawn_points)
      for (const ObjectDescription& p : points) plan.keep_clear.emplace_back(p.position.x, p.position.z);
    for (const SpawnerPlacement& s : ctx.level.spawners)
      plan.keep_clear.emplace_back(s.pose.position.x, s.pose.position.z);
    float density = engine::quality_preset(ctx.world.app().graphics.quality_level()).tree_density;
    OutdoorsBuilt built = build_outdoors(ctx.world, plan, density);
    index_objects(ctx, *built.ground);
    ctx.world.log().info(logcat::scenes, "Outdoors: " + std::to_string(built.trees) + " trees (" +
                                             std::to_string(built.tree_colliders) + " with colliders) in " +
                                             std::to_string(static_cast<int>(built.build_ms)) + " ms");
  }
}

void add_spawn_holders(SceneContext& ctx) {
  holder_from_level<SpawnManager>(ctx, "SpawnManager");
  holder_from_level<SpawnGameManager>(ctx, "SpawnGameManager");
  holder_from_level<SpawnGameManager1>(ctx, "SpawnGameManager1");
  holder_from_level<SpawnGameManager2>(ctx, "SpawnGameManager2");
  holder_from_level<SpawnGameManager3>(ctx, "SpawnGameManager3");
  holder_from_level<SpawnAI>(ctx, "SpawnAI");
  auto first = ctx.level.spawn_points.find("SpawnGameManagerMonster");
  auto second = ctx.level.spawn_points.find("SpawnGameManagerMonster2");
  // Either list is enough to make the holder; both share it, and an absent one leaves its vector
  // empty.
  if (first != ctx.level.spawn_points.end() || second != ctx.level.spawn_points.end()) {
    auto& h = make_holder<SpawnGameManagerMonster>(ctx, "SpawnGameManagerMonster");
    if (first != ctx.level.spawn_points.end()) fill_points(ctx, h.game_object(), first->second, h.spawnPoints);
    if (second != ctx.level.spawn_points.end()) fill_points(ctx, h.game_object(), second->second, h.spawnPoints2);
  }
}

void add_spawners(SceneContext& ctx) {
  for (const SpawnerPlacement& s : ctx.level.spawners) {
    // parse_spawner accepts the same four kinds, so a new kind has to be added in both places; one
    // known only there would be skipped here without a message.
    if (s.kind == "SpawnG") make_spawner<SpawnG>(ctx, s);
    else if (s.kind == "SpawnG2") make_spawner<SpawnG2>(ctx, s);
    else if (s.kind == "SpawnG3") make_spawner<SpawnG3>(ctx, s);
    else if (s.kind == "SpawnG4") make_spawner<SpawnG4>(ctx, s);
  }
}

GameObject& add_room_manager(SceneContext& ctx) {
  GameObject& o = ctx.world.create_object("RoomManager");
  // When another manager is already registered, on_created hands this new object to destroy, so
  // callers should not count on the returned object lasting.
  o.add_component<RoomManager>();
  return o;
}

GameObject& add_main_camera(SceneContext& ctx) {
  GameObject& o = ctx.world.create_object("Main Camera");
  o.set_tag(std::string(engine::kMainCameraTag));
  auto it = ctx.level_objects.find("CameraPoint");
  if (it != ctx.level_objects.end() && it->second) {
    o.transform().set_position(it->second->transform().position());
    o.transform().set_rotation(it->second->transform().rotation());
  }
  o.add_component<engine::Camera>().culling_mask = layers::kMatchCameraMask;
  // Shows the level until a player's own camera is live, then stands down for it.
  o.add_component<engine::OverviewCamera>();
  return o;
}

ui::Image& add_loading_screen(SceneContext& ctx) {
  // The canvas must already exist in ctx, since it is dereferenced here.
  GameObject& panel = make_panel(*ctx.canvas, "LoadingScreen", engine::Color(0, 0, 0, 1));
  // The title is given in Russian, English, Portuguese and Ukrainian, in that order.
  make_localised_label(panel, "Title", Texts{"Загрузка", "Loading", "Carregando", "Завантаження"},
                       Place{{0.5f, 0.5f}, {800, 100}, {0, 80}});
  return make_bar(panel, "LoadBar", Place{{0.5f, 0.5f}, {800, 30}, {0, -40}});
}

}  // namespace hw::game::scenes
