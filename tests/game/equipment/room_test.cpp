// The equipment between clients over the real room server on loopback ENet: a claim
// reaches the other client's copy of the avatar, and a later joiner replays only the
// buffered claims and releases.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/rig/virtual_camera.hpp"
#include "equipment_fixture.hpp"
#include "game/core/tags.hpp"
#include "services/embedded_server.hpp"
#include "support/gather.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::Phone;
using hw::test::PhoneOptions;
namespace names = hw::game::equipment_names;

namespace {

// Phones on the steady clock beside the embedded server, each with the items built as a
// scene builds them (same view ids on every client).
class Room {
 public:
  Room() {
    auto started = hw::services::EmbeddedServer::start({});
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (started) server_ = std::move(*started);
  }
  ~Room() {
    phones_.clear();
    server_.reset();
  }
  bool ok() const { return server_ != nullptr; }

  Phone& add(const std::string& nick) {
    phones_.push_back(std::make_unique<Phone>(PhoneOptions{nick}));
    Phone& p = *phones_.back();
    register_avatar_templates(p.world());
    hw::test::add_items(p.world(), Vec3(0, 1.6f, 2.0f), Vec3(1.5f, 1.6f, 2.0f));
    hw::test::pin(p->find(names::kCameraDevice));
    hw::test::pin(p->find(names::kFlashlight));
    hw::net::ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string(server_->port());
    cs.nickname = nick;
    NetworkSystem::of(p.world()).client().connect(cs);
    EXPECT_TRUE(run_until([&] { return client(p).state() == hw::net::ClientState::ConnectedToMaster; }));
    return p;
  }
  hw::net::RoomClient& client(Phone& p) { return NetworkSystem::of(p.world()).client(); }
  bool enter(Phone& p, bool create) {
    bool asked = create ? client(p).create_room("40016") : client(p).join_room("40016");
    return asked && run_until([&] { return client(p).in_room(); });
  }
  bool run_until(const std::function<bool()>& done, double timeout_s = 5.0) {
    auto end = Clock::now() + std::chrono::duration<double>(timeout_s);
    while (Clock::now() < end) {
      step();
      if (done()) return true;
    }
    return false;
  }
  void settle(double s) {
    run_until([] { return false; }, s);
  }

 private:
  using Clock = std::chrono::steady_clock;
  void step() {
    auto now = Clock::now();
    float dt = std::clamp(std::chrono::duration<float>(now - last_).count(), 0.001f, 0.05f);
    last_ = now;
    for (auto& p : phones_) p->world().step(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::unique_ptr<hw::services::EmbeddedServer> server_;
  std::vector<std::unique_ptr<Phone>> phones_;
  Clock::time_point last_ = Clock::now();
};

GameObject* avatar_copy(Phone& p, int view_id) {
  NetworkView* v = NetworkSystem::of(p.world()).view(view_id);
  return v ? &v->game_object() : nullptr;
}

// Where `item` hangs on `p`: the avatar whose hand point holds it, or nullptr.
bool in_hand_of(GameObject& item, GameObject& avatar) {
  return item.transform().parent() && item.transform().is_child_of(avatar.transform());
}

void tap(Phone& p, GameObject& item) {
  Vec3 s = Camera::main(p.world())->world_to_screen_point(item.transform().position());
  p.input().feed_touch(0, TouchPhase::Began, {s.x, s.y});
}

void lift(Phone& p) { p.input().feed_touch(0, TouchPhase::Ended, {0, 0}); }

}  // namespace

// One late joiner per case: what it sees of a claim (and release) made before it came.
TEST(EquipmentRoom, ALateJoinerReplaysOnlyTheBufferedClaimsAndReleases) {
  struct Case {
    HolderKind kind;
    bool drop_before_join;
    bool joiner_sees_it_held;
  } cases[] = {
      {HolderKind::GunManager, false, false},  // GunManager's claim is not buffered
      {HolderKind::gunmanager1, false, true},
      {HolderKind::gunmanager2, false, true},
      {HolderKind::gunmanager1, true, false},  // drop1 buffers its release after the claim
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.drop_before_join ? " dropped" : " held"));
    Room room;
    ASSERT_TRUE(room.ok());
    Phone& a = room.add("alice");
    ASSERT_TRUE(room.enter(a, true));
    GameObject* own = NetworkSystem::of(a.world()).instantiate(hw::test::template_of(c.kind), Vec3(0), quat_identity());
    ASSERT_NE(own, nullptr);
    hw::test::pin(own);
    int avatar_id = own->get_component<NetworkView>()->view_id;
    room.settle(0.2);
    GameObject& device_a = *a->find(names::kCameraDevice);
    tap(a, device_a);
    ASSERT_TRUE(room.run_until([&] { return own->get_component<EquipmentHolder>()->Equip; }));
    lift(a);
    room.settle(0.2);
    if (c.drop_before_join) {
      Transform* hand = own->transform().find("head/CameraPos/CameraDeviceHand");
      Vec3 s = Camera::main(a.world())->world_to_screen_point(hand->position());
      a.input().feed_touch(0, TouchPhase::Began, {s.x, s.y});
      ASSERT_TRUE(room.run_until([&] { return !own->get_component<EquipmentHolder>()->Equip; }));
      lift(a);
      room.settle(0.2);
    }

    Phone& b = room.add("bob");
    ASSERT_TRUE(room.enter(b, false));
    ASSERT_TRUE(room.run_until([&] { return avatar_copy(b, avatar_id) != nullptr; }));
    room.settle(0.5);
    GameObject* copy = avatar_copy(b, avatar_id);
    GameObject* device_b = hw::test::child(*copy, "head/HoldPosition/CameraDevice");
    if (!device_b) device_b = b->find(names::kCameraDevice);
    ASSERT_NE(device_b, nullptr);
    EXPECT_EQ(in_hand_of(*device_b, *copy), c.joiner_sees_it_held);
    EXPECT_TRUE(device_b->compare_tag(c.joiner_sees_it_held ? tags::kDropGrab : tags::kCanGrab));
    EXPECT_TRUE(device_b->active_self()) << "another player's item shows on this client";
    if (c.joiner_sees_it_held) {
      Transform* hold = copy->transform().find("head/HoldPosition");
      ASSERT_NE(hold, nullptr) << "the copy kept its hand point";
      EXPECT_EQ(device_b->transform().parent(), hold);
      EXPECT_FLOAT_EQ(copy->transform().find("RigCamera")->game_object().get_component<Rig>()->weight, 1.0f);
    }
    EXPECT_FALSE(b->find(names::kNightVisionButton)) << "the copy builds no HUD";
  }
}

TEST(EquipmentRoom, AFlashlightClaimHangsInTheHoldersHandOnTheOtherClient) {
  Room room;
  ASSERT_TRUE(room.ok());
  Phone& a = room.add("alice");
  Phone& b = room.add("bob");
  ASSERT_TRUE(room.enter(a, true));
  ASSERT_TRUE(room.enter(b, false));
  GameObject* own =
      NetworkSystem::of(a.world()).instantiate(std::string(avatar_names::kAvatarTemplate), Vec3(0), quat_identity());
  hw::test::pin(own);
  int avatar_id = own->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(room.run_until([&] { return avatar_copy(b, avatar_id) != nullptr; }));
  room.settle(0.3);
  tap(a, *a->find(names::kFlashlight));
  ASSERT_TRUE(room.run_until([&] { return own->get_component<EquipmentHolder>()->Equip; }));
  lift(a);
  GameObject* copy = avatar_copy(b, avatar_id);
  GameObject* light_b = nullptr;
  ASSERT_TRUE(room.run_until([&] {
    light_b = hw::test::child(*copy, "FlashlightRig/HoldPositionLight/flashlight");
    return light_b != nullptr;
  }));
  EXPECT_TRUE(light_b->compare_tag(tags::kDropLight));
  EXPECT_TRUE(light_b->active_self());
  // The beam shines where the holder looks on both clients: the owner turns, and the
  // copy's rig (eased toward the streamed head) turns after it.
  GameObject* cam = hw::test::child(*own, avatar_parts::kCamera);
  auto* vcam = cam->get_component<VirtualCamera>();
  vcam->pov.horizontal.value = 40.0f;
  vcam->pov.vertical.value = 10.0f;
  room.settle(1.0);
  Transform* beam_b = light_b->transform().find(std::string(names::kBeam));
  Vec3 look = cam->transform().forward();
  EXPECT_GT(glm::dot(beam_b->forward(), look), 0.98f);
}
