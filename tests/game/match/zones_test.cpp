#include <gtest/gtest.h>

#include "engine/anim/animation.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/lobby/spawn_holders.hpp"
#include "game/match/ambush.hpp"
#include "game/match/hiding.hpp"
#include "game/match/level_triggers.hpp"
#include "match_fixture.hpp"
#include "support/room.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

// Every phone of a room gets the same zone (scene view 9), a monster spawn holder with one
// point in each list, and the templates "Zombie" and "Walker" (a networked avatar tagged "Player").
struct ZoneRoom {
  test::RoomFixture room;
  test::Phone& a = room.add_phone("alice");
  test::Phone& b = room.add_phone("bob");
  std::vector<aitrigger1*> zone;
  ZoneRoom() {
    for (test::Phone* p : {&a, &b}) {
      World& w = p->world();
      w.templates().add("Zombie", [](World& w) -> GameObject& {
        auto& o = w.create_object("Zombie");
        o.set_tag(std::string(match_names::kZombieTag));
        o.add_component<engine::NetworkView>();
        return o;
      });
      w.templates().add("Walker", [](World& w) -> GameObject& {
        auto& o = w.create_object("Walker");
        o.set_tag(std::string(tags::kPlayer));
        o.add_component<engine::NetworkView>();
        o.add_component<engine::SphereCollider>().set_trigger(true);
        return o;
      });
      w.build([&] {
        auto& h = w.create_object("SpawnGameManagerMonster").add_component<SpawnGameManagerMonster>();
        auto& p1 = w.create_object("Point1", &h.game_object());
        p1.transform().set_position({5, 0, 5});
        auto& p2 = w.create_object("Point2", &h.game_object());
        p2.transform().set_position({-5, 0, -5});
        h.spawnPoints = {transform_ref(p1)};
        h.spawnPoints2 = {transform_ref(p2)};
        auto& z = w.create_object("Zone");
        z.add_component<engine::NetworkView>().view_id = 9;
        z.add_component<engine::BoxCollider>().set_trigger(true);
        auto& t = z.add_component<aitrigger1>();
        t.AllCharacters = {"Zombie"};
        zone.push_back(&t);
      });
    }
    EXPECT_TRUE(room.gather({&a, &b}, "52001"));
    room.frames(2);
  }
  int zombies(test::Phone& p) { return static_cast<int>(p->find_all_with_tag(match_names::kZombieTag).size()); }
  engine::Collider& walker(test::Phone& owner) {
    GameObject* o = room.net(owner).instantiate("Walker", Vec3(0), engine::quat_identity());
    return *o->get_component<engine::Collider>();
  }
};

TEST(aitrigger, OnlyTheMasterDropsAndSpawnsOneSecondAfterAnExit) {
  ZoneRoom z;
  ASSERT_TRUE(z.room.client(z.a).is_master_client());
  engine::Collider& walker = z.walker(z.a);
  // bob (not master) sees a player leave: he waits, and spawns nothing.
  z.zone[1]->on_trigger_exit(walker);
  z.room.run(1.5);
  EXPECT_EQ(z.zombies(z.a), 0);
  EXPECT_EQ(z.zombies(z.b), 0);
  // Two exits on the master: two zombies, each a second after its exit, on both phones.
  z.zone[0]->on_trigger_exit(walker);
  z.room.run(0.5);
  z.zone[0]->on_trigger_exit(walker);
  z.room.run(0.7);
  EXPECT_EQ(z.zombies(z.a), 1);
  z.room.run(0.6);
  EXPECT_EQ(z.zombies(z.a), 2);
  ASSERT_TRUE(z.room.run_until([&] { return z.zombies(z.b) == 2; }));
  EXPECT_EQ(z.room.net(z.a)
                .view(z.zone[0]->controller->get_component<engine::NetworkView>()->view_id)
                ->transform()
                .position(),
            Vec3(5, 0, 5))
      << "at the zone's spawn point";
  // An entry on bob's phone does nothing; on the master's, every zombie goes everywhere.
  z.zone[1]->on_trigger_enter(walker);
  z.room.run(0.3);
  EXPECT_EQ(z.zombies(z.b), 2);
  z.zone[0]->on_trigger_enter(walker);
  z.room.run(0.3);
  EXPECT_EQ(z.zombies(z.a), 0);
  EXPECT_EQ(z.zombies(z.b), 0);
  // A player joining later is not sent the dropped zombies.
  test::Phone& c = z.room.add_phone("cat");
  c.world().templates().add("Zombie", [](World& w) -> GameObject& {
    auto& o = w.create_object("Zombie");
    o.set_tag(std::string(match_names::kZombieTag));
    o.add_component<engine::NetworkView>();
    return o;
  });
  z.room.client(c).join_room("52001");
  ASSERT_TRUE(z.room.run_until([&] { return z.room.client(c).in_room(); }));
  z.room.run(0.3);
  EXPECT_EQ(z.zombies(c), 0);
}

TEST(aitrigger, TheSpawnFollowsWhoIsMasterWhenTheWaitEnds) {
  ZoneRoom z;
  engine::Collider& walker = z.walker(z.a);
  z.zone[1]->on_trigger_exit(walker);  // bob waits, not master yet
  z.room.run(0.3);
  z.room.client(z.a).leave_room();  // alice leaves: bob is master when the second is up
  z.room.run(1.0);
  EXPECT_TRUE(z.room.client(z.b).is_master_client());
  EXPECT_EQ(z.zombies(z.b), 1);
}

// ---- hiding, trap, easter egg, one-shot triggers ---------------------------------------

struct Spot {
  test::Phone phone;
  World& w = phone.world();
  GameObject* avatar = nullptr;
  GameObject* cam = nullptr;
  GameObject* text = nullptr;
  GameObject* text2 = nullptr;
  Hiding_System* spot = nullptr;
  Spot() {
    avatar = &testing::make_match_avatar(w, {0, 0, 0});
    w.build([&] {
      text = &w.create_object("HidePrompt");
      text2 = &w.create_object("LeavePrompt");
      cam = &w.create_object("HidingCamera");
      auto& exit = cam->add_component<Hiding_cam>();
      exit.HidingCamera = cam->ref();
      exit.text2 = text2->ref();
      auto& o = w.create_object("Wardrobe");
      o.add_component<engine::BoxCollider>().set_trigger(true);
      spot = &o.add_component<Hiding_System>();
      spot->HidingCamera = cam->ref();
      spot->text = text->ref();
      spot->text2 = text2->ref();
      spot->Sound = engine::audio::make_clip("hide", 0.5f);
    });
    phone.frame();
  }
  engine::Collider& body() { return *avatar->get_component<engine::Collider>(); }
};

TEST(Hiding, ATapHidesAndOnlyALaterTapReleases) {
  Spot s;
  EXPECT_FALSE(s.cam->active_self());
  EXPECT_FALSE(s.text->active_self());
  s.phone.tap({100, 100});  // not in the spot: nothing
  s.phone.frames(2);
  EXPECT_TRUE(s.avatar->active_self());
  s.spot->on_trigger_enter(s.body());
  EXPECT_TRUE(s.spot->activateTrigger);
  EXPECT_TRUE(s.text->active_self());
  s.phone.tap({100, 100});
  s.phone.frames(3);
  EXPECT_FALSE(s.avatar->active_self()) << "hidden";
  EXPECT_TRUE(s.cam->active_self());
  EXPECT_TRUE(s.text2->active_self());
  EXPECT_FALSE(s.text->active_self());
  s.phone.run(1.0);
  EXPECT_FALSE(s.avatar->active_self()) << "the hiding tap did not release";
  s.phone.tap({100, 100});
  s.phone.frames(3);
  EXPECT_TRUE(s.avatar->active_self()) << "a later tap releases";
  EXPECT_FALSE(s.cam->active_self());
  EXPECT_FALSE(s.text2->active_self());
}

TEST(Hiding, ATapOnTheInterfaceIsTheInterfacesNotTheSpots) {
  Spot s;
  GameObject* chat = nullptr;
  GameObject* backdrop = nullptr;
  s.w.build([&] {
    GameObject& canvas = engine::ui::make_canvas(s.w, "Canvas");
    // The touch look area over the right of the screen stands for the world: taps on it count.
    GameObject& look = engine::ui::make_image(s.w, canvas, "LookArea", {{1, 0.5f}, {700, 720}, {-350, 0}});
    look.add_component<engine::touch::TouchField>();
    chat = &engine::ui::make_button(s.w, canvas, "ChatOpenButton", {{0, 0}, {200, 80}, {150, 100}}, "Chat");
    // A menu's backdrop over everything, shown later.
    backdrop = &engine::ui::make_panel(s.w, canvas, "PausePanel", true);
    backdrop->set_active(false);
  });
  s.phone.frame();
  const engine::Vec2 on_chat = engine::ui::center_of(*chat);
  s.spot->on_trigger_enter(s.body());
  s.phone.tap(on_chat);
  s.phone.frames(3);
  EXPECT_EQ(chat->get_component<engine::ui::Button>()->clicks(), 1);
  EXPECT_TRUE(s.avatar->active_self()) << "the chat tap did not hide the player";
  EXPECT_TRUE(s.text->active_self()) << "the prompt stays";
  s.phone.tap({900, 500});
  s.phone.frames(3);
  ASSERT_FALSE(s.avatar->active_self()) << "a tap on the look area hides";
  s.phone.tap(on_chat);
  s.phone.frames(3);
  EXPECT_EQ(chat->get_component<engine::ui::Button>()->clicks(), 2);
  EXPECT_FALSE(s.avatar->active_self()) << "the chat tap did not release the player";
  backdrop->set_active(true);
  s.phone.tap({900, 500});
  s.phone.frames(3);
  EXPECT_FALSE(s.avatar->active_self()) << "a tap on the pause menu's backdrop did not release the player";
  backdrop->set_active(false);
  s.phone.tap({900, 500});
  s.phone.frames(3);
  EXPECT_TRUE(s.avatar->active_self()) << "a tap on the look area releases";
}

TEST(Hiding, AnotherPlayersCopyDoesNotArmTheSpot) {
  ZoneRoom z;
  Hiding_System* spot = nullptr;
  z.a.world().build([&] { spot = &z.a->create_object("Bed").add_component<Hiding_System>(); });
  engine::Collider& bobs = z.walker(z.b);
  int id = bobs.game_object().get_component<engine::NetworkView>()->view_id;
  ASSERT_TRUE(z.room.run_until([&] { return z.room.net(z.a).view(id) != nullptr; }));
  auto* copy = z.room.net(z.a).view(id)->game_object().get_component<engine::Collider>();
  spot->on_trigger_enter(*copy);
  EXPECT_FALSE(spot->activateTrigger);
  engine::Collider& mine = z.walker(z.a);
  spot->on_trigger_enter(mine);
  EXPECT_TRUE(spot->activateTrigger);
  EXPECT_EQ(spot->Player.get(), &mine.game_object());
}

TEST(BoxColliderT, MovesOnlyTheLocalAvatarAfterSixSeconds) {
  ZoneRoom z;
  BoxColliderT* trap = nullptr;
  z.a.world().build([&] { trap = &z.a->create_object("Trap").add_component<BoxColliderT>(); });
  engine::Collider& bobs = z.walker(z.b);
  int id = bobs.game_object().get_component<engine::NetworkView>()->view_id;
  ASSERT_TRUE(z.room.run_until([&] { return z.room.net(z.a).view(id) != nullptr; }));
  GameObject& copy = z.room.net(z.a).view(id)->game_object();
  trap->on_trigger_enter(*copy.get_component<engine::Collider>());
  engine::Collider& mine = z.walker(z.a);
  z.room.run(3.0);
  trap->on_trigger_enter(mine);
  z.room.run(5.5);
  EXPECT_EQ(mine.transform().position(), Vec3(0)) << "not before 6 s";
  z.room.run(0.7);
  EXPECT_EQ(mine.transform().position(), Vec3(65, -18, -167));
  EXPECT_NE(copy.transform().position(), Vec3(65, -18, -167)) << "another client's avatar stays";
}

TEST(funpashalka, ThirtySecondsInTheZoneStartsThePaintingAndLeavingCancels) {
  test::Phone phone;
  World& w = phone.world();
  GameObject* painting = nullptr;
  funpashalka* egg = nullptr;
  w.build([&] {
    painting = &w.create_object("Painting");
    painting->set_tag(std::string(match_names::kPaintingTag));
    painting->add_component<engine::anim::Animator>();
    auto& o = w.create_object("EasterEgg");
    o.add_component<engine::NetworkView>();
    egg = &o.add_component<funpashalka>();
  });
  GameObject& me = testing::make_match_avatar(w, {0, 0, 0});
  engine::Collider& body = *me.get_component<engine::Collider>();
  phone.frame();
  auto* anim = painting->get_component<engine::anim::Animator>();
  egg->on_trigger_enter(body);
  phone.run(29.0);
  egg->on_trigger_exit(body);
  phone.run(5.0);
  EXPECT_FALSE(anim->get_bool(match_names::kIsFun)) << "left before 30 s";
  egg->on_trigger_enter(body);
  phone.run(29.5);
  EXPECT_FALSE(anim->get_bool(match_names::kIsFun)) << "a fresh 30 s";
  phone.run(0.6);
  EXPECT_TRUE(anim->get_bool(match_names::kIsFun));
}

TEST(OneShotTriggers, FireOnceForTheLocalFpsPlayerAlsoWithoutASound) {
  test::Phone phone;
  World& w = phone.world();
  w.log().set_capture(true);
  TriggerSound* sound = nullptr;
  TriggerAnimSound* silent = nullptr;
  GameObject* fps = nullptr;
  GameObject* stranger = nullptr;
  w.build([&] {
    auto& a = w.create_object("Creak");
    a.add_component<engine::BoxCollider>().set_trigger(true);
    sound = &a.add_component<TriggerSound>();
    sound->m_Sound = engine::audio::make_clip("creak", 0.5f);
    auto& b = w.create_object("Door");
    b.add_component<engine::BoxCollider>().set_trigger(true);
    auto& anim = b.add_component<engine::anim::Animation>();
    anim.play_automatically = false;
    anim.clip = engine::anim::make_clip("Swing", 1.0f);
    anim.clips = {anim.clip};
    silent = &b.add_component<TriggerAnimSound>();
    fps = &w.create_object(std::string(match_names::kFpsPlayer));
    fps->add_component<engine::SphereCollider>().set_trigger(true);
    stranger = &w.create_object("Somebody");
    stranger->add_component<engine::SphereCollider>().set_trigger(true);
  });
  phone.frame();
  auto* played = engine::audio::AudioSystem::of(w).recorder();
  ASSERT_NE(played, nullptr);
  sound->on_trigger_enter(*stranger->get_component<engine::Collider>());
  EXPECT_EQ(played->play_count("creak"), 0) << "only \"_FPSPlayer\" counts";
  for (int i = 0; i < 2; ++i) {
    sound->on_trigger_enter(*fps->get_component<engine::Collider>());
    silent->on_trigger_enter(*fps->get_component<engine::Collider>());
  }
  EXPECT_EQ(played->play_count("creak"), 1);
  EXPECT_EQ(w.log().count("TriggerAnimSound: Sound not specified for - Door"), 1);
  auto* anim = silent->game_object().get_component<engine::anim::Animation>();
  EXPECT_EQ(anim->played().size(), 1u);
  EXPECT_FALSE(sound->game_object().get_component<engine::Collider>()->enabled());
}

}  // namespace
}  // namespace hw::game
