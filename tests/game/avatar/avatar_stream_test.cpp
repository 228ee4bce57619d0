// The avatar's streams: the eight controller values over the real server on loopback
// ENet, and the root pose glide on the in-process room.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include "avatar_fixture.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/avatar/avatar_root_sync.hpp"
#include "services/embedded_server.hpp"
#include "support/gather.hpp"
#include "support/room.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::AvatarView;
using hw::test::part;
using hw::test::Phone;
using hw::test::PhoneOptions;

namespace {

// Phones stepped on the steady clock, so the network client's timeouts and stream rate
// see real seconds while ENet moves the packets.
class RealTimeRoom {
 public:
  explicit RealTimeRoom(std::uint16_t port) : port_(port) {}
  Phone& add(const std::string& nick) {
    phones_.push_back(std::make_unique<Phone>(PhoneOptions{nick}));
    Phone& p = *phones_.back();
    register_avatar_templates(p.world());
    hw::net::ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string(port_);
    cs.nickname = nick;
    NetworkSystem::of(p.world()).client().connect(cs);
    return p;
  }
  hw::net::RoomClient& client(Phone& p) { return NetworkSystem::of(p.world()).client(); }
  bool gather(std::initializer_list<Phone*> phones, const std::string& room) {
    std::vector<hw::net::RoomClient*> clients;
    for (Phone* p : phones) clients.push_back(&client(*p));
    return hw::test::gather_in_room(clients, room,
                                    [this](const std::function<bool()>& done) { return run_until(done); });
  }
  bool run_until(const std::function<bool()>& done, double timeout_s = 5.0) {
    auto end = Clock::now() + std::chrono::duration<double>(timeout_s);
    while (Clock::now() < end) {
      step();
      if (done()) return true;
    }
    return false;
  }
  void step() {
    auto now = Clock::now();
    float dt = std::clamp(std::chrono::duration<float>(now - last_).count(), 0.001f, 0.05f);
    last_ = now;
    for (auto& p : phones_) p->world().step(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint16_t port_;
  std::vector<std::unique_ptr<Phone>> phones_;
  Clock::time_point last_ = Clock::now();
};

}  // namespace

TEST(AvatarStream, EightValuesAppliedOnTheCopyInOrderOverTheRealServer) {
  auto started = hw::services::EmbeddedServer::start({});
  ASSERT_TRUE(started) << started.error();
  auto server = std::move(*started);
  RealTimeRoom room(server->port());
  Phone& a = room.add("alice");
  Phone& b = room.add("bob");
  ASSERT_TRUE(room.run_until([&] {
    return room.client(a).state() == hw::net::ClientState::ConnectedToMaster &&
           room.client(b).state() == hw::net::ClientState::ConnectedToMaster;
  }));
  ASSERT_TRUE(room.gather({&a, &b}, "40003"));

  AvatarView own(NetworkSystem::of(a.world()).instantiate(std::string(avatar_names::kAvatarTemplate), Vec3(2, 0, 3),
                                                          quat_identity()));
  ASSERT_NE(own.root, nullptr);
  int id = own.root->get_component<NetworkView>()->view_id;
  // Hold the owner still with distinct values in every slot.
  own.root->get_component<Rigidbody>()->set_kinematic(true);
  own.ctl->lerpMultiplier = 0.0f;
  own.ctl->horizontal = 0.4f;
  own.ctl->vertical = -0.2f;
  own.anim->set_float(anim_params::kBlend, 0.75f);
  own.anim->set_float(anim_params::kTurnAngle, -3.25f);
  GameObject* head = part(*own.root, avatar_parts::kHead);
  GameObject* aim = part(*own.root, avatar_parts::kAimTarget);
  head->transform().set_position_and_rotation(Vec3(2.1f, 1.55f, 3.2f), quat_from_euler(5, 20, 3));
  aim->transform().set_rotation(quat_from_euler(-8, 40, 0));

  AvatarView copy(nullptr);
  ASSERT_TRUE(room.run_until([&] {
    auto* v = NetworkSystem::of(b.world()).view(id);
    copy = AvatarView(v ? &v->game_object() : nullptr);
    return copy.root && std::abs(copy.param(anim_params::kBlend) - 0.75f) < 1e-6f;
  })) << "no stream reached the copy";
  room.run_until([] { return false; }, 0.3);  // a few more deliveries

  GameObject* chead = part(*copy.root, avatar_parts::kHead);
  GameObject* caim = part(*copy.root, avatar_parts::kAimTarget);
  // Streams carry positions to the millimetre and rotations to a tenth of a degree
  // (docs/protocol.md, "Encoding").
  EXPECT_LT(glm::length(chead->transform().position() - head->transform().position()), 1e-3f);
  EXPECT_LT(quat_angle_deg(chead->transform().rotation(), head->transform().rotation()), 0.1f);
  EXPECT_LT(glm::length(caim->transform().position() - aim->transform().position()), 1e-3f);
  EXPECT_LT(quat_angle_deg(caim->transform().rotation(), aim->transform().rotation()), 0.1f);
  EXPECT_FLOAT_EQ(copy.param(anim_params::kBlend), 0.75f);
  EXPECT_FLOAT_EQ(copy.param(anim_params::kX), 0.4f * 1.5f);
  EXPECT_FLOAT_EQ(copy.param(anim_params::kY), -0.2f * 1.5f);
  EXPECT_NEAR(copy.param(anim_params::kMagnitude), std::sqrt(0.2f), 1e-5f);
  EXPECT_FLOAT_EQ(copy.param(anim_params::kTurnAngle), -3.25f) << "animationPV's value follows the eight";
  EXPECT_LT(glm::length(copy.root->transform().position() - Vec3(2, 0, 3)), 1e-4f);
  // Only the owner marks its eye point and hand: a scene-wide lookup on the other client
  // must never land on this copy.
  EXPECT_EQ(b.world().find_with_tag(avatar_names::kCameraTargetTag), nullptr);
  EXPECT_EQ(b.world().find(avatar_names::kRightHand), nullptr);
  for (const auto& l : b.log().captured())
    for (const char* lookup : {"findcvc", "FindTargetCamera", "lighttransform", "rigsearch"})
      EXPECT_NE(l.text.rfind(lookup, 0), 0u) << "the copy's camera lookups never ran: " << l.text;
  EXPECT_EQ(a.world().find_with_tag(avatar_names::kCameraTargetTag), part(*own.root, avatar_parts::kCameraTarget));
}

TEST(AvatarRootSync, CopyGlidesToEachDeliveredPoseAndSnapsOnTeleport) {
  hw::test::RoomFixture room;
  Phone& a = room.add_phone("alice");
  Phone& b = room.add_phone("bob");
  register_avatar_templates(a.world());
  register_avatar_templates(b.world());
  ASSERT_TRUE(room.gather({&a, &b}, "40004"));
  GameObject* own = room.net(a).instantiate(std::string(avatar_names::kAvatarTemplate), Vec3(0), quat_identity());
  own->get_component<Rigidbody>()->set_kinematic(true);
  int id = own->get_component<NetworkView>()->view_id;
  AvatarRootSync* copy = nullptr;
  ASSERT_TRUE(room.run_until([&] {
    auto* v = room.net(b).view(id);
    copy = v ? v->game_object().get_component<AvatarRootSync>() : nullptr;
    return copy && copy->has_target();
  }));

  // Owner walks 1 m along x in steps; the copy trails smoothly and never overshoots.
  float last_x = 0.0f;
  bool strictly_between = false;
  for (int i = 1; i <= 60; ++i) {
    own->transform().set_position(Vec3(i / 60.0f, 0, 0));
    room.frame();
    float x = copy->transform().position().x;
    EXPECT_GE(x, last_x - 1e-6f);
    EXPECT_LE(x, own->transform().position().x + 1e-6f);
    if (x > 0.0f && x < copy->target_position().x - 1e-4f) strictly_between = true;
    last_x = x;
  }
  EXPECT_TRUE(strictly_between) << "glides between deliveries rather than jumping";
  room.run(0.5);
  EXPECT_NEAR(copy->transform().position().x, 1.0f, 1e-4f);

  own->transform().set_position_and_rotation(Vec3(30, 0, 0), quat_from_euler(0, 90, 0));
  ASSERT_TRUE(room.run_until([&] { return copy->target_position().x == 30.0f; }, 1.0));
  EXPECT_LT(glm::length(copy->transform().position() - Vec3(30, 0, 0)), 1e-4f) << "far moves are taken at once";
}

TEST(AvatarStream, BrokenStreamsChangeNothingOnTheCopy) {
  hw::test::SoloAvatar s;
  s.phone.frame();
  GameObject* head = part(*s.avatar.root, avatar_parts::kHead);
  const Vec3 head_before = head->transform().position();
  using hw::net::Value;
  const hw::net::Vec3 p{1, 2, 3};
  const hw::net::Quat q{0, 0, 0, 1}, zero{0, 0, 0, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    hw::net::Values values;
  };
  const Case cases[] = {
      {"short", {Value(p), Value(q), Value(p)}},
      {"text for a float",
       {Value(p), Value(q), Value(p), Value(q), Value(std::string("x")), Value(2.0f), Value(3.0f), Value(4.0f)}},
      {"rotation for a position",
       {Value(q), Value(q), Value(p), Value(q), Value(1.0f), Value(2.0f), Value(3.0f), Value(4.0f)}},
      {"not a number", {Value(p), Value(q), Value(p), Value(q), Value(0.5f), Value(nan), Value(0.0f), Value(0.0f)}},
      {"zero rotation",
       {Value(p), Value(zero), Value(p), Value(q), Value(0.5f), Value(0.1f), Value(0.0f), Value(0.0f)}},
  };
  for (const auto& c : cases) {
    NetStream in(c.values, 2);
    s.avatar.ctl->on_serialize_view(in);
    EXPECT_EQ(head->transform().position(), head_before) << c.what;
    EXPECT_EQ(s.avatar.param(anim_params::kBlend), 0.0f) << c.what;
  }
  hw::net::Values good = {Value(p), Value(q), Value(p), Value(q), Value(0.5f), Value(0.1f), Value(0.2f), Value(0.3f)};
  NetStream in(good, 2);
  s.avatar.ctl->on_serialize_view(in);
  EXPECT_EQ(head->transform().position(), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(s.avatar.param(anim_params::kBlend), 0.5f);
}
