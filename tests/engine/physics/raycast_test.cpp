#include <gtest/gtest.h>

#include "engine/core/pointer_event.hpp"
#include "engine/scene/camera.hpp"
#include "engine/ui/ui_factory.hpp"
#include "physics_fixture.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// Along +Z from the origin: a trigger at 2, a box on the ignored layer at 3, a plain box
// whose near face is exactly 4.5 away.
struct CastScene {
  hw::test::Phone phone;
  // Members initialise in declaration order, so the phone must stay first: this reference and the
  // three boxes are made from its world.
  PhysicsWorld& physics = PhysicsWorld::of(phone.world());
  GameObject& trigger = hw::test::make_box(phone.world(), "Trigger", {0, 0, 2}, {1, 1, 0.2f}, true);
  GameObject& ignored = hw::test::make_box(phone.world(), "Ignored", {0, 0, 3}, {1, 1, 0.2f});
  GameObject& wall = hw::test::make_box(phone.world(), "Wall", {0, 0, 5}, {1, 1, 1});
  // kDefaultRaycastLayers leaves this layer out, so a mask has to name it, as kAllLayers does, to
  // find the box.
  CastScene() { ignored.set_layer(kIgnoreRaycastLayer); }
};

TEST(Raycast, RespectsMasksTriggersAndTheExactMaximum) {
  CastScene s;
  struct Case {
    const char* name;
    float max;
    LayerMask mask;
    QueryTriggers triggers;
    const char* expect;  // nullptr: no hit
  };
  // The boxes stand in one line, so the name of the nearest hit tells which were filtered out. The
  // last row asks for triggers and still finds nothing: the mask applies to triggers as well.
  const Case cases[] = {
      {"triggers ignored, layer 2 ignored", 10, kDefaultRaycastLayers, QueryTriggers::Ignore, "Wall"},
      {"triggers count by default", 10, kDefaultRaycastLayers, QueryTriggers::UseGlobal, "Trigger"},
      {"trigger asked for", 10, kDefaultRaycastLayers, QueryTriggers::Collide, "Trigger"},
      {"layer 2 asked for", 10, kAllLayers, QueryTriggers::Ignore, "Ignored"},
      {"only layer 2", 10, layer_bit(kIgnoreRaycastLayer), QueryTriggers::Ignore, "Ignored"},
      {"exactly the maximum counts", 4.5f, kDefaultRaycastLayers, QueryTriggers::Ignore, "Wall"},
      {"just short", 4.49f, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr},
      {"mask without the wall's layer", 10, layer_bit(5), QueryTriggers::Collide, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = s.physics.raycast(Vec3(0), vec::forward, c.max, c.mask, c.triggers);
    if (!c.expect) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object()->name(), c.expect);
  }
  auto hit = s.physics.raycast(Vec3(0), vec::forward, 4.5f, kDefaultRaycastLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-4f);
  // The normal points out of the near face, back towards the ray's origin.
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  EXPECT_EQ(hit->collider.get(), s.wall.get_component<Collider>());
}

TEST(Raycast, LinecastAllHitsAndGlobalTriggerSwitch) {
  CastScene s;
  // Ends at 1.5, short of the trigger's near face at 2 - 0.1 = 1.9.
  EXPECT_FALSE(s.physics.linecast({0, 0, 0}, {0, 0, 1.5f}));
  auto line = s.physics.linecast({0, 0, 0}, {0, 0, 10});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->game_object()->name(), "Trigger");
  // The linecast names no trigger mode and so follows this world-wide switch; with it off, the
  // same line goes through the trigger to the wall.
  s.physics.queries_hit_triggers = false;
  line = s.physics.linecast({0, 0, 0}, {0, 0, 10});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->game_object()->name(), "Wall");

  // Collide overrides the switch turned off above. Hits come nearest first: near faces at 1.9, 2.9
  // and 4.5.
  auto all = s.physics.raycast_all(Ray{{0, 0, 0}, vec::forward}, 100, kAllLayers, QueryTriggers::Collide);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].game_object()->name(), "Trigger");
  EXPECT_EQ(all[1].game_object()->name(), "Ignored");
  EXPECT_EQ(all[2].game_object()->name(), "Wall");
  // A collider moved by code is found at its new place.
  s.wall.transform().set_position({0, 0, 20});
  // No frame runs after the move, so the query itself must pick up the new transform: 20 - 0.5 =
  // 19.5.
  auto moved = s.physics.raycast(Vec3(0), vec::forward, 100, kDefaultRaycastLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->distance, 19.5f, 1e-3f);
  // Nothing for a zero direction or a disabled collider.
  EXPECT_FALSE(s.physics.raycast(Vec3(0), Vec3(0), 100));
  // The trigger is skipped by mode and the ignored box by layer, so without the wall nothing is
  // left to hit.
  s.wall.get_component<Collider>()->set_enabled(false);
  EXPECT_FALSE(s.physics.raycast(Vec3(0), vec::forward, 100, kDefaultRaycastLayers, QueryTriggers::Ignore));
}

TEST(Raycast, ColliderOfABodyIsHitAndNamesTheBody) {
  hw::test::Phone phone;
  Rigidbody& rb = hw::test::make_ball(phone.world(), "Ball", {0, 0, 5}, 0.5f, 1.0f, false);
  auto hit = PhysicsWorld::of(phone.world()).raycast(Vec3(0), vec::forward, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody(), &rb);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

// ---- camera rays and pointer notices

class PointerLog : public Component {
 public:
  int downs = 0, ups = 0, clicks = 0;
  // Starts at an id the tests never send, so a match shows that a press arrived.
  int last_pointer = 99;
  void on_pointer_down(const PointerEvent& e) override {
    ++downs;
    last_pointer = e.pointer_id;
  }
  void on_pointer_up(const PointerEvent&) override { ++ups; }
  void on_pointer_click(const PointerEvent&) override { ++clicks; }
};

Camera& make_main_camera(World& w, Vec3 pos) {
  Camera* cam = nullptr;
  w.build([&] {
    auto& o = w.create_object("Main Camera");
    o.set_tag(std::string(kMainCameraTag));
    o.transform().set_position(pos);
    cam = &o.add_component<Camera>();
  });
  return *cam;
}

TEST(CameraRay, ScreenPointsMapThroughTheFrustumFromTheBottomLeft) {
  hw::test::Phone phone;
  World& w = phone.world();
  w.app().screen_width = 800;
  w.app().screen_height = 600;
  Camera& cam = make_main_camera(w, {0, 1, 0});
  EXPECT_EQ(Camera::main(w), &cam);
  Ray mid = cam.screen_point_to_ray({400, 300, 0});
  EXPECT_NEAR(mid.direction.z, 1.0f, 1e-5f);
  // Rays start on the near plane, not at the camera's own position.
  EXPECT_NEAR(mid.origin.z, cam.near_clip_plane, 1e-5f);
  EXPECT_NEAR(mid.origin.y, 1.0f, 1e-5f);
  Ray top = cam.screen_point_to_ray({400, 600, 0});
  // The middle of the top edge lies half the vertical field of view away from the forward axis.
  EXPECT_NEAR(angle_between_deg(top.direction, vec::forward), cam.field_of_view / 2, 1e-3f);
  EXPECT_GT(top.direction.y, 0);
  Ray corner = cam.screen_point_to_ray({0, 0, 0});
  EXPECT_LT(corner.direction.x, 0);
  EXPECT_LT(corner.direction.y, 0);
  // Round trip.
  Vec3 sp = cam.world_to_screen_point({2, 3, 10});
  // Walks the ray from its own origin on the near plane, so the length is measured from there and
  // not from the camera.
  Ray back = cam.screen_point_to_ray(sp);
  Vec3 on = back.origin + back.direction * glm::length(Vec3(2, 3, 10) - back.origin);
  EXPECT_NEAR(glm::length(on - Vec3(2, 3, 10)), 0.0f, 1e-2f);
  // Turned cameras turn their rays.
  cam.transform().set_euler_angles({0, 90, 0});
  EXPECT_NEAR(cam.screen_point_to_ray({400, 300, 0}).direction.x, 1.0f, 1e-5f);
}

TEST(CameraRay, PointerDownReachesTheColliderUnderThePointer) {
  hw::test::Phone phone;
  World& w = phone.world();
  w.app().screen_width = 800;
  w.app().screen_height = 600;
  make_main_camera(w, {0, 0, 0});
  GameObject& target = hw::test::make_box(w, "Target", {0, 0, 5}, {1, 1, 1});
  auto& log = target.add_component<PointerLog>();
  GameObject& hidden = hw::test::make_box(w, "Hidden", {3, 0, 5}, {1, 1, 1});
  hidden.set_layer(kIgnoreRaycastLayer);
  auto& hidden_log = hidden.add_component<PointerLog>();

  phone.click({400, 300});
  phone.frames(2);
  EXPECT_EQ(log.downs, 1);
  EXPECT_EQ(log.ups, 1);
  EXPECT_EQ(log.clicks, 1);
  EXPECT_EQ(log.last_pointer, -1);

  phone.tap({400, 300}, 3);
  phone.frames(2);
  EXPECT_EQ(log.downs, 2);
  EXPECT_EQ(log.last_pointer, 3);

  Vec3 sp = Camera::main(w)->world_to_screen_point({3, 0, 4.5f});
  phone.click({sp.x, sp.y});
  phone.frames(2);
  EXPECT_EQ(hidden_log.downs, 0);  // the ignored layer is not hit
  phone.click({10, 10});           // empty sky
  phone.frames(2);
  EXPECT_EQ(log.downs, 2);

  // With the mouse simulating touch (the desktop client), a click arrives once, as the
  // mouse's touch, and a real finger's tap still reaches the collider.
  phone.input().simulate_touch_with_mouse = true;
  phone.click({400, 300});
  phone.frames(2);
  EXPECT_EQ(log.downs, 3);
  EXPECT_EQ(log.clicks, 3);
  phone.tap({400, 300}, 3);
  phone.frames(2);
  EXPECT_EQ(log.downs, 4);
  EXPECT_EQ(log.last_pointer, 3);
}

TEST(CameraRay, APressOnAButtonOverAColliderIsTheButtonsAlone) {
  hw::test::Phone phone;
  World& w = phone.world();
  make_main_camera(w, {0, 0, 0});
  GameObject& target = hw::test::make_box(w, "Target", {0, 0, 5}, {1, 1, 1});
  auto& log = target.add_component<PointerLog>();
  Vec2 centre(static_cast<float>(w.app().screen_width) / 2, static_cast<float>(w.app().screen_height) / 2);
  ui::Button* button = nullptr;
  w.build([&] {
    GameObject& canvas = ui::make_canvas(w, "HUD");
    button = ui::make_button(w, canvas, "OverTarget", {Vec2(0.5f, 0.5f), Vec2(200, 120), Vec2(0, 0)})
                 .get_component<ui::Button>();
  });
  phone.tap(centre);
  phone.frames(2);
  EXPECT_EQ(button->clicks(), 1);
  EXPECT_EQ(log.downs, 0) << "the tap was the button's";
  // A button that takes no taps now (not interactable) lets the press through.
  button->interactable = false;
  phone.tap(centre);
  phone.frames(2);
  EXPECT_EQ(log.downs, 1);
}

}  // namespace

namespace {

TEST(MeshCollider, StaticTrianglesAreHitAndCarryAConvexBody) {
  hw::test::PhoneOptions o;
  o.frame_time_s = 0.02f;
  hw::test::Phone phone(o);
  World& w = phone.world();
  auto quad = std::make_shared<TriangleMesh>();
  quad->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  quad->indices = {0, 3, 2, 0, 2, 1};
  auto tetra = std::make_shared<TriangleMesh>();
  // The base triangle lies at y 0, so the object's origin sits in the plane it rests on.
  tetra->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 0.8f, 0}};
  tetra->indices = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
  GameObject* floor = nullptr;
  Rigidbody* rock = nullptr;
  w.build([&] {
    floor = &w.create_object("Floor");
    floor->transform().set_position({0, 1, 0});
    floor->add_component<MeshCollider>().mesh = quad;
    auto& r = w.create_object("Rock");
    r.transform().set_position({1, 4, 1});
    auto& mc = r.add_component<MeshCollider>();
    mc.mesh = tetra;
    // The rock has a Rigidbody and collides as a convex shape; the floor has none and keeps its
    // plain triangles.
    mc.convex = true;
    rock = &r.add_component<Rigidbody>();
  });
  auto& physics = PhysicsWorld::of(w);
  // Starts at y 5 above a floor at y 1, hence 4; x and z of -2 keep the ray clear of the rock at
  // 1, 1.
  auto hit = physics.raycast({-2, 5, -2}, vec::down, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->game_object(), floor);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(hit->normal.y), 1.0f, 1e-4f);
  BoundingBox b = floor->get_component<Collider>()->bounds();
  EXPECT_NEAR(b.size().x, 10.0f, 1e-3f);
  EXPECT_NEAR(b.center.y, 1.0f, 1e-3f);
  // Falling 3 units takes about 0.8 s, which leaves over 2 s to settle.
  phone.run(3.0);
  EXPECT_NEAR(rock->transform().position().y, 1.0f, 0.1f);  // resting on the triangles
  EXPECT_LT(glm::length(rock->velocity()), 0.1f);
  // Off the edge there is nothing.
  EXPECT_FALSE(physics.raycast({6, 5, 0}, vec::down, 10));
}

}  // namespace
