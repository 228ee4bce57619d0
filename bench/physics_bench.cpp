// One physics step of a match-sized scene, and navigation bake and path queries, each
// against the same work done straight on the libraries in the same run:
//   - a static level mesh of 20 000 triangles, 4 player capsules (dynamic, velocity set
//     every step as the avatar controller does), 20 agent capsules (kinematic, moved by
//     their transforms) and one car on four wheels, stepped by PhysicsWorld; the baseline
//     is a bare btDiscreteDynamicsWorld with the same bodies and four suspension rays;
//   - a 100 m x 100 m level with 200 box obstacles baked by NavSurface; a path query
//     across it through NavSurface and the same four Detour calls made directly.
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_figures.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace {

using namespace hw::engine;

// Both scenes advance by this same step, in seconds, so one call of either step() covers the same
// simulated time.
constexpr float kStep = 0.02f;
constexpr int kPlayers = 4;
constexpr int kAgents = 20;

// 100 x 100 quads over 100 m, gently rolling: 20 000 triangles.
std::shared_ptr<TriangleMesh> level_mesh() {
  auto m = std::make_shared<TriangleMesh>();
  // 100 quads a side need 101 vertices a side, so 10,201 in all.
  const int n = 100;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      // Shifts the grid to run from -50 to 50, centred on the origin where the bodies are placed.
      float fx = static_cast<float>(x) - 50, fz = static_cast<float>(z) - 50;
      m->vertices.emplace_back(fx, 0.5f * std::sin(fx * 0.2f) * std::cos(fz * 0.2f), fz);
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // The four corners of one quad, with rows 101 vertices long: for z = 1 and x = 2 they are
      // 103, 104, 204 and 205.
      std::uint32_t a = static_cast<std::uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
      // Both triangles wind the same way, with their normals pointing up. Swapping two indices
      // would turn a face over.
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

Vec3 player_start(int i) { return {-10.0f + 5.0f * static_cast<float>(i), 2.0f, -10.0f}; }
// Agents walk a circle of radius 20. Steps of 0.314 rad spread 20 of them over almost exactly one
// turn, and each tick adds 0.01 rad, or 0.2 m along the circle.
Vec3 agent_at(int i, int tick) {
  float a = static_cast<float>(i) * 0.314f + static_cast<float>(tick) * 0.01f;
  return {20 * std::cos(a), 1.5f, 20 * std::sin(a)};
}
// A constant 3 m/s whose direction turns by 0.02 rad per tick and differs between players. The y
// part is 0, and both scenes replace it with the body's own vertical speed.
Vec3 player_velocity(int i, int tick) {
  float a = static_cast<float>(tick) * 0.02f + static_cast<float>(i);
  return {3 * std::cos(a), 0, 3 * std::sin(a)};
}
// Offsets from the car's centre. The last two lie at negative z and are the driven ones in the
// engine scene; the baseline casts its rays from the same points.
const Vec3 kWheelCorners[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};

// ---------------------------------------------------------------- engine scene

struct EngineScene {
  World world;
  // Initialised from world, so world must stay declared before it.
  PhysicsWorld& physics = PhysicsWorld::of(world);
  std::vector<Rigidbody*> players;
  std::vector<GameObject*> agents;
  Rigidbody* car = nullptr;
  int tick = 0;

  EngineScene() {
    auto mesh = level_mesh();
    world.build([&] {
      world.create_object("Level").add_component<MeshCollider>().mesh = mesh;
      for (int i = 0; i < kPlayers; ++i) {
        auto& o = world.create_object("Player");
        o.transform().set_position(player_start(i));
        auto& cap = o.add_component<CapsuleCollider>();
        cap.radius = 0.4f;
        cap.height = 1.8f;
        auto& rb = o.add_component<Rigidbody>();
        rb.set_mass(70);
        rb.set_constraints(kFreezeRotation);
        players.push_back(&rb);
      }
      for (int i = 0; i < kAgents; ++i) {
        auto& o = world.create_object("Agent");
        o.transform().set_position(agent_at(i, 0));
        o.add_component<CapsuleCollider>().radius = 0.4f;
        o.add_component<Rigidbody>().set_kinematic(true);
        agents.push_back(&o);
      }
      auto& c = world.create_object("Car");
      c.transform().set_position({0, 1.5f, 10});
      c.add_component<BoxCollider>().size = {1.8f, 0.5f, 4};
      car = &c.add_component<Rigidbody>();
      car->set_mass(1200);
      for (int i = 0; i < 4; ++i) {
        auto& w = world.create_object("Wheel", &c);
        w.transform().set_local_position(kWheelCorners[i]);
        auto& wc = w.add_component<WheelCollider>();
        wc.radius = 0.35f;
        if (i >= 2) wc.motor_torque = 150;
      }
    });
    for (int i = 0; i < 100; ++i) step();  // settle
  }
  void step() {
    ++tick;
    for (int i = 0; i < kPlayers; ++i) {
      Vec3 v = player_velocity(i, tick);
      players[static_cast<std::size_t>(i)]->set_velocity(
          {v.x, players[static_cast<std::size_t>(i)]->velocity().y, v.z});
    }
    for (int i = 0; i < kAgents; ++i) agents[static_cast<std::size_t>(i)]->transform().set_position(agent_at(i, tick));
    physics.physics_step(world, kStep);
  }
};

// ---------------------------------------------------------------- bare Bullet

struct BareScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Takes the addresses of the four members above, so they must stay declared before it.
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  // Bullet's index array keeps pointers into verts and tris instead of copying them, so neither
  // may change or go away while the level shape is in use.
  std::vector<btScalar> verts;
  std::vector<int> tris;
  std::unique_ptr<btTriangleIndexVertexArray> iface;
  std::unique_ptr<btBvhTriangleMeshShape> level_shape;
  btCollisionObject level;
  // Bullet's capsule height leaves out the round ends: 1.0 plus two radii of 0.4 gives the 1.8 m
  // of the engine's player.
  btCapsuleShape player_shape{0.4f, 1.0f};
  btCapsuleShape agent_shape{0.4f, 1.2f};
  // Bullet takes half extents, so this is the same 1.8 x 0.5 x 4 box as the engine's car.
  btBoxShape car_shape{btVector3(0.9f, 0.25f, 2.0f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btRigidBody*> players, agents;
  btRigidBody* car = nullptr;
  int tick = 0;

  BareScene() {
    auto mesh = level_mesh();
    for (const Vec3& v : mesh->vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    for (auto i : mesh->indices) tris.push_back(static_cast<int>(i));
    iface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(tris.size() / 3), tris.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(verts.size() / 3), verts.data(), 3 * static_cast<int>(sizeof(btScalar)));
    level_shape = std::make_unique<btBvhTriangleMeshShape>(iface.get(), true);
    level.setCollisionShape(level_shape.get());
    dynamics.addCollisionObject(&level, btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    auto add = [&](btCollisionShape* shape, float mass, const Vec3& p) {
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      auto b = std::make_unique<btRigidBody>(info);
      b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      btRigidBody* raw = b.get();
      dynamics.addRigidBody(raw);
      bodies.push_back(std::move(b));
      return raw;
    };
    for (int i = 0; i < kPlayers; ++i) {
      btRigidBody* b = add(&player_shape, 70, player_start(i));
      b->setAngularFactor(0);
      players.push_back(b);
    }
    for (int i = 0; i < kAgents; ++i) {
      btRigidBody* b = add(&agent_shape, 0, agent_at(i, 0));
      b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b->setActivationState(DISABLE_DEACTIVATION);
      agents.push_back(b);
    }
    car = add(&car_shape, 1200, {0, 1.5f, 10});
    for (int i = 0; i < 100; ++i) step();
  }
  void step() {
    ++tick;
    for (int i = 0; i < kPlayers; ++i) {
      Vec3 v = player_velocity(i, tick);
      btRigidBody* b = players[static_cast<std::size_t>(i)];
      b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
      b->activate(true);
    }
    for (int i = 0; i < kAgents; ++i) {
      Vec3 p = agent_at(i, tick);
      agents[static_cast<std::size_t>(i)]->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    }
    // Four suspension rays and spring forces, the least a wheeled car needs.
    const btTransform& t = car->getWorldTransform();
    btVector3 up = t.getBasis().getColumn(1);
    for (const Vec3& c : kWheelCorners) {
      btVector3 mount = t * btVector3(c.x, c.y, c.z);
      btVector3 to = mount - up * 0.65f;
      btCollisionWorld::ClosestRayResultCallback ray(mount, to);
      dynamics.rayTest(mount, to, ray);
      if (!ray.hasHit()) continue;
      float compression = 0.65f * (1 - ray.m_closestHitFraction);
      btVector3 rel = ray.m_hitPointWorld - car->getCenterOfMassPosition();
      float damp = -car->getVelocityInLocalPoint(rel).dot(up) * 4500;
      car->applyForce(up * std::max(0.0f, 35000 * compression + damp), rel);
    }
    car->activate(true);
    dynamics.stepSimulation(kStep, 0, kStep);
  }
};

// The scene is built and settled before the timed loop, so only step() is measured.
void BM_PhysicsStepMatch(benchmark::State& state) {
  EngineScene scene;
  for (auto _ : state) scene.step();
}
BENCHMARK(BM_PhysicsStepMatch)->Repetitions(7)->MinTime(0.3);

void BM_PhysicsStepBareBullet(benchmark::State& state) {
  BareScene scene;
  for (auto _ : state) scene.step();
}
BENCHMARK(BM_PhysicsStepBareBullet)->Repetitions(7)->MinTime(0.3);

// ---------------------------------------------------------------- navigation

struct NavLevel {
  World world;
  NavSurface& surface = NavSurface::of(world);
  NavLevel() {
    // A fixed seed gives every NavLevel the same obstacles, so the wrapped and the bare path query
    // run on the same layout.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-47, 47), size(1, 3);
    world.build([&] {
      auto& g = world.create_object("Ground");
      // The ground box is 1 m thick, so a centre at -0.5 puts its top at height 0, where the
      // path's end points lie.
      g.transform().set_position({0, -0.5f, 0});
      g.add_component<BoxCollider>().size = {100, 1, 100};
      for (int i = 0; i < 200; ++i) {
        auto& o = world.create_object("Obstacle");
        float sx = size(rng), sz = size(rng);
        // Obstacles are 2 m tall and centred at height 1, so they stand on the ground. Values in a
        // brace list are evaluated left to right, so the random draws keep their order.
        o.transform().set_position({pos(rng), 1, pos(rng)});
        o.transform().set_euler_angles({0, pos(rng) * 4, 0});
        o.add_component<BoxCollider>().size = {sx, 2, sz};
      }
    });
  }
};

// Near opposite corners of the level, about 130 m apart in a straight line, so a path has to cross
// the whole obstacle field.
const Vec3 kPathFrom{-46, 0, -46}, kPathTo{46, 0, 46};

void BM_NavBake100m(benchmark::State& state) {
  NavLevel level;
  for (auto _ : state) {
    auto r = level.surface.bake();
    if (!r) state.SkipWithError("bake failed");
  }
}
BENCHMARK(BM_NavBake100m)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_NavPath(benchmark::State& state) {
  NavLevel level;
  // The bake is done once before the loop, so only the query is timed.
  if (!level.surface.bake()) state.SkipWithError("bake failed");
  for (auto _ : state) {
    NavPath p = level.surface.calculate_path(kPathFrom, kPathTo);
    // Any status other than Invalid is accepted as a path.
    if (p.status == NavPathStatus::Invalid) state.SkipWithError("no path");
    benchmark::DoNotOptimize(p.corners.data());
  }
}
BENCHMARK(BM_NavPath)->Repetitions(9);

void BM_NavPathBareDetour(benchmark::State& state) {
  NavLevel level;
  if (!level.surface.bake()) state.SkipWithError("bake failed");
  // Uses the surface's own query object and filter, so both benchmarks search the same mesh by the
  // same rules and differ only in the wrapper.
  const dtNavMeshQuery* q = level.surface.query();
  const dtQueryFilter* filter = &level.surface.filter();
  // Half the size of the box searched around each end point, so a point that isn't on the mesh
  // still finds a polygon close by.
  const float ext[3] = {2, 4, 2};
  const float a[3] = {kPathFrom.x, kPathFrom.y, kPathFrom.z}, b[3] = {kPathTo.x, kPathTo.y, kPathTo.z};
  static thread_local dtPolyRef polys[1024];
  static thread_local float corners[1024 * 3];
  for (auto _ : state) {
    // Everything starts at 0 so that a failed lookup carries through: without a start or end
    // polygon there is no corridor and no corner, and the check on nc reports it.
    dtPolyRef s = 0, e = 0;
    float sp[3], ep[3];
    q->findNearestPoly(a, ext, filter, &s, sp);
    q->findNearestPoly(b, ext, filter, &e, ep);
    int n = 0, nc = 0;
    q->findPath(s, e, sp, ep, filter, polys, &n, 1024);
    // Straightens the corridor of n polygons from findPath into corner points. The two null
    // arguments leave out the flags and polygon of each corner, which aren't needed here.
    q->findStraightPath(sp, ep, polys, n, corners, nullptr, nullptr, &nc, 1024);
    if (nc == 0) state.SkipWithError("no path");
    benchmark::DoNotOptimize(corners);
  }
}
BENCHMARK(BM_NavPathBareDetour)->Repetitions(9);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  double step = r.real_ns("BM_PhysicsStepMatch");
  f.add("physics.step_match_us", step / 1e3, "us");
  // Both times come from the same run; 1.2 would mean that the engine's step takes 20 percent
  // longer than bare Bullet's.
  f.add("physics.step_vs_bare_bullet", step / r.real_ns("BM_PhysicsStepBareBullet"), "x");
  f.add("nav.bake_100m_ms", r.real_ns("BM_NavBake100m") / 1e6, "ms");
  double path = r.real_ns("BM_NavPath");
  f.add("nav.path_us", path / 1e3, "us");
  f.add("nav.path_vs_bare_detour", path / r.real_ns("BM_NavPathBareDetour"), "x");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
