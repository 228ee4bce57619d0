#include <gtest/gtest.h>

#include "engine/network/network_view.hpp"
#include "game/core/pref_keys.hpp"
#include "match_fixture.hpp"
#include "support/room.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::World;

constexpr int kCounterView = 7;

// The level's page counter, its text, its light, four pages and (optionally) a monster.
struct PageLevel {
  World& w;
  gameplayCanvas* counter = nullptr;
  GameObject* light = nullptr;
  engine::ui::Text* text = nullptr;
  std::vector<GameObject*> pages;
  explicit PageLevel(World& world, monster* m = nullptr) : w(world) {
    w.build([&] {
      light = &w.create_object("Dawn");
      light->set_active(false);
      text = &w.create_object("PagesText").add_component<engine::ui::Text>();
      auto& o = w.create_object("GameplayCanvas");
      o.add_component<engine::NetworkView>().view_id = kCounterView;
      counter = &o.add_component<gameplayCanvas>();
      counter->txtPages = text->ref<engine::ui::Text>();
      counter->directionalLight = light->ref();
      if (m) counter->monsters = {m->ref<monster>()};
      for (int i = 0; i < 4; ++i) {
        GameObject& p = w.create_object("Page (" + std::to_string(i) + ")");
        p.set_tag(std::string(match_names::kLostPageTag));
        p.transform().set_position({3.0f * i, 1, 20});
        auto& box = p.add_component<engine::BoxCollider>();
        box.set_trigger(true);
        pages.push_back(&p);
      }
    });
  }
  engine::Collider& page_collider(int i) {
    return *pages[static_cast<std::size_t>(i)]->get_component<engine::Collider>();
  }
};

TEST(gameplayCanvas, PagesCountFromZeroToFourAndTheLastKillsTheMonsters) {
  testing::MonsterLevel level;
  PageLevel pages(level.w, level.m);
  level.phone.frame();
  EXPECT_EQ(pages.text->text(), "Pages 0/4");
  player& touch = level.victim();
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(level.m->alive) << "alive until the last page";
    touch.on_trigger_stay(pages.page_collider(i));
    touch.on_trigger_stay(pages.page_collider(i));  // the next physics step, same frame
    level.phone.frame();
    EXPECT_EQ(pages.text->text(), "Pages " + std::to_string(i + 1) + "/4") << "a page counts once";
    EXPECT_EQ(level.w.find("Page (" + std::to_string(i) + ")"), nullptr) << "removed at the first contact";
  }
  EXPECT_TRUE(pages.light->active_self());
  EXPECT_FALSE(level.m->alive);
  EXPECT_TRUE(level.m->dead_for_good());
  // A fifth page shows 5 of 4 and kills the dead monster again, which changes nothing.
  pages.counter->findPage();
  EXPECT_EQ(pages.text->text(), "Pages 5/4");
  EXPECT_FALSE(level.m->alive);
}

TEST(gameplayCanvas, APageFoundOnOnePhoneIsCountedOnceOnEveryPhoneAndByALateJoiner) {
  test::RoomFixture room;
  test::Phone& a = room.add_phone("alice");
  test::Phone& b = room.add_phone("bob");
  PageLevel la(a.world()), lb(b.world());
  ASSERT_TRUE(room.gather({&a, &b}, "51001"));
  room.frames(2);
  // Both touch the same page in the same frame: it is still one page.
  la.counter->report_page(*la.pages[2]);
  lb.counter->report_page(*lb.pages[2]);
  la.counter->report_page(*la.pages[0]);
  room.run(0.5);
  for (PageLevel* l : {&la, &lb}) {
    EXPECT_EQ(l->counter->pagesFound, 2);
    EXPECT_EQ(l->text->text(), "Pages 2/4");
    EXPECT_EQ(l->w.find("Page (2)"), nullptr);
    EXPECT_EQ(l->w.find("Page (0)"), nullptr);
    EXPECT_NE(l->w.find("Page (1)"), nullptr);
  }
  // Each page paid its finder at once: alice found page 0 and shared page 2 with bob.
  EXPECT_EQ(keys::get(a.prefs(), keys::kCoinsFinal), 100);
  EXPECT_EQ(keys::get(b.prefs(), keys::kCoinsFinal), 50);
  // A player joining later replays the buffered calls and agrees.
  test::Phone& c = room.add_phone("cat");
  PageLevel lc(c.world());
  room.client(c).join_room("51001");
  ASSERT_TRUE(room.run_until([&] { return room.client(c).in_room(); }));
  room.run(0.5);
  EXPECT_EQ(lc.counter->pagesFound, 2);
  EXPECT_EQ(lc.w.find("Page (2)"), nullptr);
}

}  // namespace
}  // namespace hw::game
