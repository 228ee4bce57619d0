// Removing destroyed objects: one compaction per flush, with every handle to a removed
// object empty at once; handles that outlive their world; routines stopped by object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// On destroy, writes down what it can still see of the object named `watch`.
struct Watcher : Component {
  std::string watch;
  Ref<GameObject> watched;
  std::uint64_t watched_id = 0;
  std::vector<std::string>* seen = nullptr;
  void on_destroyed() override {
    seen->push_back(game_object().name() + " sees " + watch + ": find=" + (world().find(watch) ? "yes" : "no") +
                    " ref=" + (watched ? "yes" : "no") + " id=" + (world().object_by_id(watched_id) ? "yes" : "no"));
  }
};

TEST(Removal, ObjectsRemovedEarlierInAFlushAreGoneForTheHooksOfLaterOnes) {
  hw::test::Phone phone;
  World& w = phone.world();
  std::vector<std::string> seen;
  GameObject* first = nullptr;
  GameObject* second = nullptr;
  w.build([&] {
    first = &w.create_object("First");
    second = &w.create_object("Second");
    auto& a = first->add_component<Watcher>();
    a.watch = "Second";
    a.watched = second->ref();
    a.watched_id = second->id();
    a.seen = &seen;
    auto& b = second->add_component<Watcher>();
    b.watch = "First";
    b.watched = first->ref();
    b.watched_id = first->id();
    b.seen = &seen;
    w.create_object("Stays");
  });
  phone.frame();
  Ref<Watcher> watcher = first->get_component<Watcher>()->ref<Watcher>();
  w.destroy(*first);
  w.destroy(*second);
  phone.frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"First sees Second: find=yes ref=yes id=yes",
                                            "Second sees First: find=no ref=no id=no"}));
  EXPECT_FALSE(watcher);
  EXPECT_EQ(w.object_count(), 1u);
  EXPECT_EQ(w.root_objects().size(), 1u);
  ASSERT_NE(w.find("Stays"), nullptr);
  EXPECT_EQ(w.object_by_id(w.find("Stays")->id()), w.find("Stays"));
}

TEST(Removal, AHierarchyRunsItsDestroyHooksParentsFirstWhileItIsWhole) {
  hw::test::Phone phone;
  World& w = phone.world();
  std::vector<std::string> seen;
  GameObject* root = nullptr;
  w.build([&] {
    root = &w.create_object("Root");
    for (int i = 0; i < 3; ++i) {
      GameObject& child = w.create_object("Child" + std::to_string(i), root);
      w.create_object("Grandchild" + std::to_string(i), &child);
    }
  });
  for (std::string name : {"Root", "Child0", "Grandchild0", "Child1", "Grandchild2"}) {
    auto& watcher = w.find(name)->add_component<Watcher>();
    watcher.watch = "Grandchild1";
    watcher.watched = w.find("Grandchild1")->ref();
    watcher.watched_id = w.find("Grandchild1")->id();
    watcher.seen = &seen;
  }
  phone.frame();
  w.destroy(*root);
  phone.frame();
  // Depth first, in sibling order; nothing is removed until every hook has run.
  EXPECT_EQ(seen, (std::vector<std::string>{"Root sees Grandchild1: find=yes ref=yes id=yes",
                                            "Child0 sees Grandchild1: find=yes ref=yes id=yes",
                                            "Grandchild0 sees Grandchild1: find=yes ref=yes id=yes",
                                            "Child1 sees Grandchild1: find=yes ref=yes id=yes",
                                            "Grandchild2 sees Grandchild1: find=yes ref=yes id=yes"}));
  EXPECT_EQ(w.object_count(), 0u);
  EXPECT_TRUE(w.root_objects().empty());
}

TEST(Removal, HandlesMayOutliveTheirWorld) {
  Ref<GameObject> object;
  Ref<Component> component;
  {
    World w;
    GameObject& o = w.create_object("o");
    object = o.ref();
    component = o.add_component<Watcher>().ref();
    EXPECT_TRUE(object);
  }
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_TRUE(object.was_destroyed());
  object.reset();  // its token's block goes back after its pool's world is gone
  component.reset();
}

struct Sleeper : Component {
  int woken = 0;
  Routine sleep(float s) {
    co_await wait_seconds(s);
    ++woken;
  }
};

TEST(Removal, DeactivatingAnObjectStopsItsRoutinesOnlyAfterManyHaveComeAndGone) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  World& w = phone.world();
  Sleeper* a = nullptr;
  Sleeper* b = nullptr;
  w.build([&] {
    a = &w.create_object("A").add_component<Sleeper>();
    b = &w.create_object("B").add_component<Sleeper>();
  });
  phone.frame();
  // Many short routines finish, so the scheduler's index of routines by object is rebuilt.
  for (int i = 0; i < 200; ++i) a->start_routine(a->sleep(0.05f));
  phone.frames(2);
  EXPECT_EQ(a->woken, 200);
  a->start_routine(a->sleep(1.0f));
  b->start_routine(b->sleep(1.0f));
  RoutineId kept = b->start_routine(b->sleep(1.0f));
  EXPECT_EQ(w.routines().size(), 3u);
  a->game_object().set_active(false);
  EXPECT_TRUE(w.routines().running(kept));
  phone.frames(12);
  EXPECT_EQ(a->woken, 200);
  EXPECT_EQ(b->woken, 2);
  EXPECT_EQ(w.routines().size(), 0u);
}

}  // namespace

namespace {

#if defined(HW_ASSERTS)
TEST(RefChecksDeathTest, EmptyRefsAndDetachedComponentsStopNamingTheType) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Ref<Watcher> never;
  EXPECT_DEATH((void)never->watch, "empty Ref<Watcher> dereferenced \\(it was never set\\)");
  Ref<GameObject> gone;
  {
    World w;
    gone = w.create_object("o").ref();
  }
  EXPECT_DEATH((void)gone->name(), "empty Ref<GameObject> dereferenced \\(its target was destroyed\\)");
  Watcher loose;
  EXPECT_DEATH((void)loose.game_object(), "a Watcher is not attached to an object");
  EXPECT_DEATH((void)loose.world(), "a Watcher is not attached to an object");
}
#endif

}  // namespace
