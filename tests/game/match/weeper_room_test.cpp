// The networked Weeper over the real room server (loopback ENet) with three clients: the
// master runs it and every screen shows the same chase; the master leaves mid-chase and
// the chase goes on under the new master, from where the Weeper stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../../engine/physics/physics_fixture.hpp"
#include "engine/ai/agent.hpp"
#include "engine/ai/health.hpp"
#include "engine/ai/perception.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/core/tags.hpp"
#include "game/match/match_names.hpp"
#include "game/match/weeper.hpp"
#include "services/embedded_server.hpp"
#include "support/gather.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::NetworkSystem;
using engine::NetworkView;
using engine::Vec3;
using engine::World;

// The owner streams where its walker stands.
class PoseStream : public engine::NetworkBehaviour {
 public:
  void on_serialize_view(engine::NetStream& s) override {
    if (s.is_writing()) s.send_next(transform().position());
    else transform().set_position(s.receive_vec3(transform().position()));
  }
};

GameObject& build_walker(World& w) {
  auto& o = w.create_object("Walker");
  o.set_tag(std::string(tags::kPlayer));
  auto& v = o.add_component<NetworkView>();
  auto& c = o.add_component<engine::CapsuleCollider>();
  c.center = {0, 0.9f, 0};
  c.height = 1.8f;
  c.radius = 0.3f;
  c.set_trigger(true);
  auto& health = o.add_component<engine::Health>();
  o.add_component<engine::DamageReceiver>().health = health.ref<engine::Health>();
  o.add_component<engine::AiTarget>();
  auto& pose = o.add_component<PoseStream>();
  v.observed = {pose.ref<engine::Component>(), health.ref<engine::Component>()};
  return o;
}

class RealTimeRoom {
 public:
  explicit RealTimeRoom(std::uint16_t port) : port_(port) {}
  test::Phone& add(const std::string& nick) {
    phones_.push_back(std::make_unique<test::Phone>(test::PhoneOptions{nick}));
    test::Phone& p = *phones_.back();
    test::make_ground(p.world(), 80);
    EXPECT_TRUE(engine::NavSurface::of(p.world()).bake());
    register_match_templates(p.world());
    p->templates().add("Walker", build_walker);
    net::ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string(port_);
    cs.nickname = nick;
    client(p).connect(cs);
    return p;
  }
  net::RoomClient& client(test::Phone& p) { return NetworkSystem::of(p.world()).client(); }
  bool run_until(const std::function<bool()>& done, double timeout_s = 8.0) {
    auto end = Clock::now() + std::chrono::duration<double>(timeout_s);
    while (Clock::now() < end) {
      step();
      if (done()) return true;
    }
    return false;
  }
  void run(double s) {
    run_until([] { return false; }, s);
  }
  void step() {
    auto now = Clock::now();
    float dt = std::clamp(std::chrono::duration<float>(now - last_).count(), 0.001f, 0.05f);
    last_ = now;
    for (auto& p : phones_)
      if (p) p->world().step(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void drop(test::Phone& p) {
    for (auto& q : phones_)
      if (q.get() == &p) q.reset();
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint16_t port_;
  std::vector<std::unique_ptr<test::Phone>> phones_;
  Clock::time_point last_ = Clock::now();
};

engine::AiAgent* weeper_on(test::Phone& p) {
  GameObject* o = p->find(match_names::kWeeperInstance);
  return o ? o->get_component<engine::AiAgent>() : nullptr;
}
int view_of(const GameObject& o) { return o.get_component<NetworkView>()->view_id; }
int target_view(engine::AiAgent* a) { return a && a->target() ? view_of(a->target()->game_object()) : 0; }

TEST(WeeperRoom, ThreeScreensSeeOneChaseAndItGoesOnWhenTheMasterLeaves) {
  auto started = services::EmbeddedServer::start({});
  ASSERT_TRUE(started) << started.error();
  auto server = std::move(*started);
  RealTimeRoom room(server->port());
  test::Phone& a = room.add("alice");
  test::Phone& b = room.add("bob");
  test::Phone& c = room.add("cat");
  ASSERT_TRUE(room.run_until([&] {
    for (test::Phone* p : {&a, &b, &c})
      if (room.client(*p).state() != net::ClientState::ConnectedToMaster) return false;
    return true;
  }));
  std::vector<net::RoomClient*> clients = {&room.client(a), &room.client(b), &room.client(c)};
  ASSERT_TRUE(
      test::gather_in_room(clients, "53001", [&](const std::function<bool()>& d) { return room.run_until(d); }));

  // Bob stands ahead of the Weeper, nearest; alice and cat behind it, out of its view.
  auto walker = [&](test::Phone& p, Vec3 at) {
    return NetworkSystem::of(p.world()).instantiate("Walker", at, engine::quat_identity());
  };
  GameObject* alice = walker(a, {-5, 0, -25});
  GameObject* bob = walker(b, {0, 0, 14});
  GameObject* cat = walker(c, {6, 0, -22});
  ASSERT_TRUE(alice && bob && cat);
  GameObject* weeper = NetworkSystem::of(a.world()).instantiate_room_object(std::string(match_names::kWeeperTemplate),
                                                                            {0, 0, 0}, engine::quat_identity());
  ASSERT_NE(weeper, nullptr);
  int bob_view = view_of(*bob);

  // Every screen: the Weeper chases bob.
  ASSERT_TRUE(room.run_until([&] {
    for (test::Phone* p : {&a, &b, &c}) {
      engine::AiAgent* w = weeper_on(*p);
      if (!w || w->state() != engine::AiState::Chase || target_view(w) != bob_view) return false;
    }
    return true;
  })) << "not every screen shows the chase of bob";
  EXPECT_TRUE(weeper_on(a)->authoritative());
  EXPECT_FALSE(weeper_on(b)->authoritative());
  EXPECT_FALSE(weeper_on(c)->authoritative());
  room.run(1.0);
  Vec3 on_master = weeper_on(a)->transform().position();
  for (test::Phone* p : {&b, &c})
    EXPECT_LT(glm::length(weeper_on(*p)->transform().position() - on_master), 1.5f)
        << "the copy on " << (*p)->name() << " glides after the master's Weeper";
  EXPECT_GT(glm::length(on_master), 1.5f) << "it runs at bob";

  // Alice, the master, leaves mid-chase.
  room.client(a).leave_room();
  room.drop(a);
  ASSERT_TRUE(room.run_until([&] { return room.client(b).is_master_client(); }));
  ASSERT_NE(weeper_on(b), nullptr) << "the Weeper stays in the room";
  ASSERT_NE(weeper_on(c), nullptr);
  EXPECT_TRUE(room.run_until([&] { return weeper_on(b)->authoritative(); }));
  EXPECT_FALSE(weeper_on(c)->authoritative());
  Vec3 taken_at = weeper_on(b)->transform().position();
  EXPECT_LT(glm::length(taken_at - on_master), 3.0f) << "taken over where it stood, not at its spawn";

  // The chase goes on under bob's client, on both screens, and ends with bob hurt.
  room.run(0.3);
  for (test::Phone* p : {&b, &c}) {
    engine::AiAgent* w = weeper_on(*p);
    EXPECT_TRUE(w->state() == engine::AiState::Chase || w->state() == engine::AiState::Attack) << (*p)->name();
    EXPECT_EQ(target_view(w), bob_view) << (*p)->name();
  }
  auto* health = bob->get_component<engine::Health>();
  EXPECT_TRUE(room.run_until([&] { return health->current < 100; }, 10.0)) << "the new master's Weeper reached bob";
  EXPECT_TRUE(weeper_on(b)->in_crowd());
}

}  // namespace
}  // namespace hw::game
