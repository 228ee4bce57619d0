#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "support/room.hpp"

using namespace hw::engine;
using hw::test::Phone;
using hw::test::RoomFixture;

namespace {

struct Beacon : NetworkBehaviour {
  std::vector<std::pair<int, int>> pings;  // (value, sender)
  float level = 0;                         // streamed by the owner
  std::vector<float> received;
  bool created_saw_id = false;
  int left = 0;
  void Ping(int value) { pings.emplace_back(value, network().current_sender()); }
  void LeaveRoom() { ++left; }  // a button's target: no remote call may reach it
  static void declare_methods(MethodTable& t) {
    t.add("Ping", &Beacon::Ping).remote_call();
    t.add("LeaveRoom", &Beacon::LeaveRoom);
  }
  void on_created() override {
    auto* v = game_object().get_component<NetworkView>();
    created_saw_id = v && v->view_id != 0;
  }
  void on_serialize_view(NetStream& s) override {
    if (s.is_writing()) {
      s.send_next(level);
    } else {
      received.push_back(s.receive_float());
    }
  }
};

// Has to be called for each phone's world: a remote copy is built from the receiver's own "Beacon"
// template, and load_level picks a scene by its index there.
void add_templates(World& w) {
  w.templates().add("Beacon", [](World& w) -> GameObject& {
    auto& o = w.create_object("Beacon");
    o.add_component<NetworkView>();
    o.add_component<Beacon>();
    return o;
  });
  w.scenes().add(0, "Menu", [](World& w) { w.create_object("menu"); });
  w.scenes().add(2, "Game", [](World& w) { w.create_object("game"); });
}

// Returns null while the id is unknown in that world, so the tests use it to wait both for an
// object's arrival and for its removal.
Beacon* beacon_with_view(World& w, int view_id) {
  auto* v = NetworkSystem::of(w).view(view_id);
  return v ? v->game_object().get_component<Beacon>() : nullptr;
}

}  // namespace

TEST(Network, InstantiationRemoteCallsAndStreamsReachEveryClient) {
  RoomFixture room;
  Phone& a = room.add_phone("alice");
  Phone& b = room.add_phone("bob");
  add_templates(a.world());
  add_templates(b.world());
  ASSERT_TRUE(room.gather({&a, &b}, "12345"));

  GameObject* mine = room.net(a).instantiate("Beacon", Vec3(1, 0, 2), quat_identity());
  ASSERT_NE(mine, nullptr);
  auto* view_a = mine->get_component<NetworkView>();
  int id = view_a->view_id;
  EXPECT_TRUE(view_a->is_mine());
  EXPECT_TRUE(mine->get_component<Beacon>()->created_saw_id) << "view id is set before hooks run";
  ASSERT_TRUE(room.run_until([&] { return beacon_with_view(b.world(), id) != nullptr; }));
  Beacon* copy = beacon_with_view(b.world(), id);
  EXPECT_FALSE(copy->game_object().get_component<NetworkView>()->is_mine());
  EXPECT_EQ(copy->game_object().name(), "Beacon(Clone)");
  EXPECT_EQ(copy->transform().position(), Vec3(1, 0, 2));

  view_a->rpc("Ping", hw::net::Target::All, {CallValue(std::int32_t{7})});
  Beacon* own = mine->get_component<Beacon>();
  ASSERT_EQ(own->pings.size(), 1u) << "a call to all runs on the sender at once";
  ASSERT_TRUE(room.run_until([&] { return copy->pings.size() == 1; }));
  EXPECT_EQ(copy->pings[0], std::make_pair(7, room.client(a).actor_number()));

  for (int i = 1; i <= 5; ++i) {
    own->level = static_cast<float>(i);
    room.run(0.1);
  }
  room.run(0.3);
  ASSERT_GE(copy->received.size(), 3u);
  for (std::size_t i = 1; i < copy->received.size(); ++i) EXPECT_GE(copy->received[i], copy->received[i - 1]);
  EXPECT_FLOAT_EQ(copy->received.back(), 5.0f);
  EXPECT_TRUE(own->received.empty()) << "the owner never reads its own stream";

  room.net(a).destroy(*mine);
  ASSERT_TRUE(room.run_until([&] { return beacon_with_view(b.world(), id) == nullptr; }));
}

TEST(Network, LateJoinerReplaysBufferedCallsAndTheMasterMovesTheRoom) {
  RoomFixture room;
  Phone& a = room.add_phone("alice");
  add_templates(a.world());
  a->scenes().load(0);
  ASSERT_TRUE(room.gather({&a}, "55555"));
  GameObject* mine = room.net(a).instantiate("Beacon", Vec3(0), quat_identity());
  int id = mine->get_component<NetworkView>()->view_id;
  auto* v = mine->get_component<NetworkView>();
  v->rpc("Ping", hw::net::Target::All, {CallValue(std::int32_t{1})}, true);
  v->rpc("Ping", hw::net::Target::Others, {CallValue(std::int32_t{2})}, false);
  v->rpc("Ping", hw::net::Target::All, {CallValue(std::int32_t{3})}, true);
  room.frames(5);

  Phone& c = room.add_phone("carol");
  add_templates(c.world());
  room.client(c).join_room("55555");
  ASSERT_TRUE(room.run_until([&] { return beacon_with_view(c.world(), id) != nullptr; }));
  room.frames(5);
  Beacon* late = beacon_with_view(c.world(), id);
  ASSERT_EQ(late->pings.size(), 2u);
  EXPECT_EQ(late->pings[0].first, 1);
  EXPECT_EQ(late->pings[1].first, 3);

  room.client(a).load_level(2);
  ASSERT_TRUE(room.run_until([&] { return c->find("game") != nullptr && a->find("game") != nullptr; }));
  EXPECT_EQ(c->scenes().active_index(), 2);
  room.frames(3);
  EXPECT_FLOAT_EQ(room.net(c).level_loading_progress(), 1.0f);
}

TEST(Network, OutsideARoomViewsAreLocalAndCallsRunHere) {
  Phone phone;
  add_templates(phone.world());
  auto& net = NetworkSystem::of(phone.world());
  GameObject* o = net.instantiate("Beacon", Vec3(0), quat_identity());
  ASSERT_NE(o, nullptr);
  auto* v = o->get_component<NetworkView>();
  EXPECT_TRUE(v->is_mine());
  v->rpc("Ping", hw::net::Target::All, {CallValue(std::int32_t{9})});
  v->rpc("Ping", hw::net::Target::Others, {CallValue(std::int32_t{10})});
  // With no room, a call to all still runs here and a call to others reaches nobody, so 9 is
  // recorded and 10 is not.
  ASSERT_EQ(o->get_component<Beacon>()->pings.size(), 1u);
  EXPECT_EQ(o->get_component<Beacon>()->pings[0].first, 9);
}

TEST(Network, ARemoteCallReachesOnlyMethodsDeclaredForRemoteCalls) {
  RoomFixture room;
  Phone& a = room.add_phone("alice");
  Phone& b = room.add_phone("bob");
  add_templates(a.world());
  add_templates(b.world());
  ASSERT_TRUE(room.gather({&a, &b}, "24680"));
  GameObject* mine = room.net(a).instantiate("Beacon", Vec3(0), quat_identity());
  int id = mine->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(room.run_until([&] { return beacon_with_view(b.world(), id) != nullptr; }));

  // A hostile client names a button's method in a remote call, past its own engine.
  room.client(b).rpc(id, "LeaveRoom", hw::net::Target::Others);
  room.client(b).rpc(id, "Ping", hw::net::Target::Others, {std::int32_t{4}});
  ASSERT_TRUE(room.run_until([&] { return !mine->get_component<Beacon>()->pings.empty(); }));
  EXPECT_EQ(mine->get_component<Beacon>()->left, 0);
  const std::string why = ": the method is not declared callable by remote call";
  EXPECT_TRUE(a.log().contains("Remote call LeaveRoom from actor 2 on " + mine->name() + " refused" + why));

  // Our own engine does not send one either.
  Beacon* copy = beacon_with_view(b.world(), id);
  EXPECT_FALSE(copy->game_object().get_component<NetworkView>()->rpc("LeaveRoom", hw::net::Target::All));
  EXPECT_EQ(copy->left, 0);
  EXPECT_TRUE(b.log().contains("Remote call LeaveRoom on " + copy->game_object().name() + " not sent" + why));
}

TEST(Network, StreamReadsPastTheEndGiveDefaultsAndMarkTheStreamBad) {
  hw::net::Values values{hw::net::Value(1.5f)};
  NetStream s(values);
  EXPECT_FLOAT_EQ(s.receive_float(), 1.5f);
  EXPECT_FALSE(s.bad());
  // The single value is already consumed, so the caller's default of 42 comes back and the stream
  // is marked bad.
  EXPECT_EQ(s.receive_int(42), 42);
  EXPECT_TRUE(s.bad());
  hw::net::Values wrong{hw::net::Value(std::string("x"))};
  NetStream w(wrong);
  // A value of the wrong type is treated like a missing one: the string is not converted, and the
  // default is returned.
  EXPECT_EQ(w.receive_vec3(Vec3(1)), Vec3(1));
  EXPECT_TRUE(w.bad());
}
