#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/network/network_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/pref_keys.hpp"
#include "game/shop/shop_screens.hpp"
#include "services/embedded_server.hpp"
#include "support/gather.hpp"
#include "support/phone.hpp"
#include "support/room.hpp"

namespace hw::game {
namespace {

namespace ui = engine::ui;
using engine::Vec4;
using test::Phone;

// The names come out in the order of kCarColours, whatever order the flags were set in, so a
// result can be compared with a fixed vector. Empty means that no colour key is present.
std::vector<std::string> colour_keys(const engine::PrefsStore& p) {
  std::vector<std::string> present;
  for (const CarColour& c : kCarColours)
    if (keys::has(p, c.key)) present.emplace_back(c.key.name);
  return present;
}

struct ColourScreen {
  Phone phone;
  SetColorCar* painter = nullptr;
  explicit ColourScreen(std::vector<keys::FlagKey> stored = {}) {
    // The flags must be in the store before the screen is built and its first frame runs, since
    // that is when a stored colour is picked up.
    for (auto k : stored) keys::set_flag(phone.prefs(), k);
    phone->build([&] { painter = &build_colour_screen(phone.world(), ui::make_canvas(phone.world(), "Canvas")); });
    phone.frame();
  }
  Vec4 body() { return painter->ColorRed1->material.color; }
  Vec4 roof() { return painter->ColorRed2->material.color; }
};

TEST(CarColours, ChannelsAreTheListedValuesOver255) {
  const CarColour& red = car_colour(CarColourId::Red);
  // The channels correspond to 111, 33 and 2 out of 255; for example 111 / 255 = 0.43529412. The
  // comparison is exact, so a different rounding of the division would fail.
  EXPECT_EQ(red.rgba(), Vec4(0.43529412f, 0.12941177f, 0.007843138f, 96.0f / 255.0f));
  EXPECT_EQ(car_colour(CarColourId::Yellow).rgba().a, 194.0f / 255.0f);
  EXPECT_EQ(car_colour(CarColourId::Purple).rgba().a, 96.0f / 255.0f);
  EXPECT_EQ(car_colour(CarColourId::Black).rgba(), Vec4(0, 0, 0, 1));
}

TEST(CarColours, FirstStartPaintsGreenAndStoresIt) {
  ColourScreen s;
  EXPECT_EQ(colour_keys(s.phone.prefs()), std::vector<std::string>{"SetColorGreen"});
  EXPECT_EQ(s.body(), car_colour(CarColourId::Green).rgba());
  EXPECT_EQ(s.roof(), car_colour(CarColourId::Green).rgba());
}

// One screen serves the whole loop, so each press must also remove the key left by the press
// before it, starting with the green one stored at first start.
TEST(CarColours, EachButtonLeavesOnlyItsOwnKeyAndALaterStartRestoresIt) {
  ColourScreen s;
  for (const CarColour& c : kCarColours) {
    auto* button = s.phone->find("Colour" + std::string(c.name));
    ASSERT_NE(button, nullptr) << c.name;
    button->get_component<ui::Button>()->press();
    EXPECT_EQ(colour_keys(s.phone.prefs()), std::vector<std::string>{std::string(c.key.name)}) << c.name;
    EXPECT_EQ(s.body(), c.rgba()) << c.name;
    EXPECT_EQ(s.roof(), c.rgba()) << c.name;

    // A second phone has its own store holding just this key, so its colour can come from the
    // stored flag alone and not from the press above.
    ColourScreen later({c.key});
    EXPECT_EQ(later.body(), c.rgba()) << c.name;
    EXPECT_EQ(colour_keys(later.phone.prefs()), std::vector<std::string>{std::string(c.key.name)});
  }
}

TEST(CarColours, TwoStoredKeysResolveToTheFirstInOrder) {
  // Yellow is written first and Aqua still wins, so the order of writing does not decide. The
  // losing key is removed as well.
  ColourScreen s({keys::kSetColorYellow, keys::kSetColorAqua});
  EXPECT_EQ(colour_keys(s.phone.prefs()), std::vector<std::string>{"SetColorAqua"});
  EXPECT_EQ(s.body(), car_colour(CarColourId::Aqua).rgba());
}

TEST(CarColours, TurntableTurnsAboutItsOwnAxes) {
  ColourScreen s;
  auto* car = s.phone->find("ColourCar");
  ASSERT_NE(car, nullptr);
  car->get_component<rotateCar>()->Speed = 2.0f;  // rot is 30 deg/s about y
  // The fixture has already run a frame, so the angle is reset to make the later reading the turn
  // of this one second.
  car->transform().set_local_euler_angles({0, 0, 0});
  s.phone.run(1.0);
  // 30 degrees per second times Speed 2 for one second gives 60. The tolerance of 1.5 degrees
  // equals 0.025 s of turning, which absorbs a frame more or less.
  EXPECT_NEAR(car->transform().local_euler_angles().y, 60.0f, 1.5f);
}

// The night's grade would show every paint greyed and blue; the open screen leaves it out
// and closing the screen gives the scene its own grade back.
TEST(CarColours, TheOpenScreenShowsPaintUngradedAndClosingRestoresTheNightGrade) {
  Phone phone;
  // As in the menu: the screen is built closed, and the night is set after it.
  SetColorCar* painter = nullptr;
  phone->build([&] {
    painter = &build_colour_screen(phone.world(), ui::make_canvas(phone.world(), "Canvas"));
    painter->game_object().set_active(false);
  });
  auto& look = phone.world().shared<engine::RenderSettings>();
  look.grade_filter = {0.86f, 0.95f, 1.12f};
  look.grade_saturation = 0.62f;
  phone.frame();
  EXPECT_FLOAT_EQ(look.grade_saturation, 0.62f) << "a closed screen leaves the night alone";
  painter->game_object().set_active(true);
  phone.frame();
  EXPECT_EQ(look.grade_filter, engine::Vec3(1, 1, 1));
  EXPECT_FLOAT_EQ(look.grade_saturation, 1.0f);
  painter->game_object().set_active(false);
  phone.frame();
  EXPECT_EQ(look.grade_filter, engine::Vec3(0.86f, 0.95f, 1.12f));
  EXPECT_FLOAT_EQ(look.grade_saturation, 0.62f);
}

// ---- the networked car ----

// The match scene, as far as the car goes: it carries scene view 1.
void add_match_scene(engine::World& w) {
  // Index 2 must match the load_level(2) calls below, and both phones must register it, because
  // the master's load is expected to bring up the car in both worlds.
  w.scenes().add(2, "Match", [](engine::World& w) { build_colour_car(w, 1); });
}

// Returns null until the match scene has built the car, which lets the tests poll it while they
// wait for the scene.
SetColorCarNet* net_car(engine::World& w) {
  auto* o = w.find("ColourCarNet");
  return o ? o->get_component<SetColorCarNet>() : nullptr;
}

// Dereferences without a check, so call it after net_car has returned a car for this world.
Vec4 net_colour(engine::World& w) { return net_car(w)->ColorRed1->material.color; }

TEST(ColourCarNet, MasterWithoutAColourKeySendsNothing) {
  test::RoomFixture room;
  Phone& master = room.add_phone("master");
  Phone& other = room.add_phone("other");
  keys::set_flag(other.prefs(), keys::kSetColorRed);  // only the master's store counts
  add_match_scene(master.world());
  add_match_scene(other.world());
  ASSERT_TRUE(room.gather({&master, &other}, "40001"));
  room.client(master).load_level(2);
  ASSERT_TRUE(room.run_until([&] { return net_car(master.world()) && net_car(other.world()); }));
  room.run(1.0);
  for (Phone* p : {&master, &other}) {
    EXPECT_EQ(net_colour(p->world()), kColourCarSceneColour) << p->world().name();
    EXPECT_EQ(net_car(p->world())->ColorRed2->material.color, kColourCarSceneColour);
    EXPECT_FALSE(p->log().contains("Remote call")) << p->world().name();
  }
  EXPECT_TRUE(colour_keys(master.prefs()).empty()) << "the networked car writes no key";
}

// Two phones against the real server over loopback ENet: the master paints the car red
// and a player who joins afterwards gets the buffered call.
TEST(ColourCarNet, LateJoinerGetsTheMastersBufferedColourOverTheRealServer) {
  services::EmbeddedServerSettings ss;
  auto server = services::EmbeddedServer::start(ss);
  ASSERT_TRUE(server) << server.error();

  Phone master(test::PhoneOptions{.name = "master"});
  Phone late(test::PhoneOptions{.name = "late"});
  keys::set_flag(master.prefs(), keys::kSetColorRed);
  keys::set_flag(late.prefs(), keys::kSetColorYellow);  // not the master: never sent
  for (Phone* p : {&master, &late}) add_match_scene(p->world());
  auto client = [](Phone& p) -> net::RoomClient& { return engine::NetworkSystem::of(p.world()).client(); };

  std::vector<Phone*> running;
  auto run_until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      for (Phone* p : running) p->frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  };
  auto connect = [&](Phone& p, const std::string& nick) {
    net::ClientSettings cs;
    cs.address = (*server)->address();
    cs.nickname = nick;
    cs.hello_timeout_s = 60;  // simulated seconds; frames run faster than the clock
    client(p).set_automatic_scene_sync(true);
    running.push_back(&p);
    return client(p).connect(cs) && run_until([&] { return client(p).state() == net::ClientState::ConnectedToMaster; });
  };

  ASSERT_TRUE(connect(master, "master"));
  ASSERT_TRUE(test::gather_in_room({&client(master)}, "40002", run_until));
  client(master).load_level(2);
  ASSERT_TRUE(run_until([&] { return net_car(master.world()) && net_car(master.world())->started(); }));
  EXPECT_EQ(net_colour(master.world()), car_colour(CarColourId::Red).rgba()) << "the sender paints at once";

  ASSERT_TRUE(connect(late, "late"));
  ASSERT_TRUE(client(late).join_room("40002"));
  ASSERT_TRUE(run_until([&] { return net_car(late.world()) && net_colour(late.world()) != kColourCarSceneColour; }))
      << "the late joiner never got the colour";
  EXPECT_EQ(net_colour(late.world()), car_colour(CarColourId::Red).rgba());
  EXPECT_EQ(net_car(late.world())->ColorRed2->material.color, car_colour(CarColourId::Red).rgba());
  // Let anything else arrive: the late joiner's own key is never sent, the master keeps red.
  for (int f = 0; f < 30; ++f) run_until([] { return true; });
  EXPECT_EQ(net_colour(master.world()), car_colour(CarColourId::Red).rgba());
  EXPECT_EQ(net_colour(late.world()), car_colour(CarColourId::Red).rgba());
  EXPECT_EQ(colour_keys(late.prefs()), std::vector<std::string>{"SetColorYellow"});

  running.clear();
  client(late).disconnect();
  client(master).disconnect();
}

}  // namespace
}  // namespace hw::game
