// The chance zones' draws, as a table of chosen draws: who counts, what revives, what
// shows the death panel.
#include "game/death/chance_zones.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/death/death_names.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

using engine::GameObject;

struct ZoneLevel {
  test::Phone phone;
  engine::World& w = phone.world();
  engine::ui::Canvas* panel = nullptr;
  explicit ZoneLevel(bool any_collider) {
    phone.log().set_capture(true);
    w.build([&] {
      panel = engine::ui::make_canvas(w, std::string(death_names::kCanvasDie)).get_component<engine::ui::Canvas>();
      GameObject& zone = w.create_object("Zone");
      auto& box = zone.add_component<engine::BoxCollider>();
      box.size = {4, 4, 4};
      box.set_trigger(true);
      if (any_collider) zone.add_component<TRIGGERDIE1>();
      else zone.add_component<triggerr1>();
    });
    phone.frames(2);
  }
  // Something walks in from far away.
  void enter(bool tagged_player) {
    GameObject* o = nullptr;
    w.build([&] {
      o = &w.create_object("Walker");
      if (tagged_player) o->set_tag(std::string(tags::kPlayer));
      o->transform().set_position({0, 0, 30});
      o->add_component<engine::Rigidbody>().set_kinematic(true);  // a mover, as avatars are
      auto& c = o->add_component<engine::SphereCollider>();
      c.radius = 0.4f;
      c.set_trigger(true);
    });
    phone.frames(3);
    o->transform().set_position({0, 0, 0});
    phone.frames(5);
  }
  bool revived() const { return keys::get(w.prefs(), keys::kVozrd) == 1 && keys::get(w.prefs(), keys::kDIEE) == 1; }
};

struct Case {
  const char* name;
  bool any_collider;  // TRIGGERDIE1, else triggerr1
  bool tagged_player;
  std::vector<double> draws;
  bool lucky_before;  // "DIEE" already 1
  bool revives;
  bool panel;
  std::optional<int> logged_r;
};

TEST(ChanceZones, TheirDrawsReviveOrShowThePanel) {
  const Case cases[] = {
      {"TRIGGERDIE1 r=50 revives", true, true, {50}, false, true, false, 50},
      {"TRIGGERDIE1 r=51 shows the panel", true, true, {51}, false, false, true, 51},
      {"TRIGGERDIE1 r=0 revives", true, true, {0}, false, true, false, 0},
      {"TRIGGERDIE1 r=99 shows the panel", true, true, {99}, false, false, true, 99},
      {"TRIGGERDIE1 counts any collider", true, false, {10}, false, true, false, 10},
      {"TRIGGERDIE1 after a lucky draw shows the panel, then draws", true, true, {20}, true, true, true, 20},
      {"triggerr1 u1=0.5, u2=0.49 revives", false, true, {0.5, 0.49}, false, true, false, {}},
      {"triggerr1 u1=0.5, u2=0.5 does nothing", false, true, {0.5, 0.5}, false, false, false, {}},
      {"triggerr1 u1=0.51 shows the panel", false, true, {0.51}, false, false, true, {}},
      {"triggerr1 u1=0.2, u2=0.8 does nothing", false, true, {0.2, 0.8}, false, false, false, {}},
      {"triggerr1 ignores what is not a player", false, false, {0.1, 0.1}, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneLevel l(c.any_collider);
    EXPECT_FALSE(keys::has(l.w.prefs(), keys::kVozrd));
    EXPECT_FALSE(l.panel->enabled()) << "the zone hides the panel when it starts";
    if (c.lucky_before) keys::set(l.w.prefs(), keys::kDIEE, 1);
    auto& dice = l.w.shared<ChanceDice>();
    dice.next.assign(c.draws.begin(), c.draws.end());
    // TRIGGERDIE1 meets the walker's one collider once: one draw.
    l.enter(c.tagged_player);
    EXPECT_EQ(l.revived(), c.revives);
    EXPECT_EQ(l.panel->enabled(), c.panel);
    if (c.any_collider || c.tagged_player) { EXPECT_TRUE(dice.next.empty()) << "every chosen draw was taken"; }
    if (c.logged_r) {
      EXPECT_EQ(l.phone.log().count("Random: " + std::to_string(*c.logged_r)), 1);
    } else {
      for (const auto& line : l.phone.log().captured()) EXPECT_NE(line.text.rfind("Random: ", 0), 0u) << line.text;
    }
  }
}

TEST(ChanceZones, StartingAZoneClearsThisClientsPendingLuck) {
  test::Phone phone;
  keys::set(phone.prefs(), keys::kVozrd, 1);
  keys::set(phone.prefs(), keys::kDIEE, 1);
  phone->build([&] {
    engine::ui::make_canvas(phone.world(), std::string(death_names::kCanvasDie));
    phone->create_object("Zone").add_component<triggerr1>();
  });
  phone.frames(2);
  EXPECT_FALSE(keys::has(phone.prefs(), keys::kVozrd));
  EXPECT_FALSE(keys::has(phone.prefs(), keys::kDIEE));
}

}  // namespace
}  // namespace hw::game
