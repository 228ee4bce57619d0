#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {
// Both pointers are optional and refer to variables of the test, so the counts can be read
// whatever has happened to the component.
struct Marker : Component {
  int* destroyed_count = nullptr;
  std::vector<int>* loads = nullptr;
  void on_destroyed() override {
    if (destroyed_count) ++*destroyed_count;
  }
  void on_scene_loaded(int index) override {
    if (loads) loads->push_back(index);
  }
};

void add_scenes(World& w) {
  // The indices are 0 and 2, so they cannot be mistaken for positions in a list. Other numbers,
  // such as the 7 tried below, are not registered.
  w.scenes().add(0, "Menu", [](World& w) { w.create_object("menu-root"); });
  w.scenes().add(2, "Game", [](World& w) {
    auto& g = w.create_object("game-root");
    w.create_object("spawn", &g);
  });
}
}  // namespace

TEST(Scenes, PlainLoadSwitchesAtFrameEndAndKeepsPersistentObjects) {
  hw::test::Phone phone;
  add_scenes(phone.world());
  std::vector<int> notices;
  auto conn = phone->scenes().scene_loaded().connect([&](int i) { notices.push_back(i); });

  ASSERT_TRUE(phone->scenes().load(0));
  phone.frame();
  ASSERT_NE(phone->find("menu-root"), nullptr);

  int destroyed = 0;
  std::vector<int> hook_loads;
  auto& keeper = phone->create_object("RoomManager");
  auto& m = keeper.add_component<Marker>();
  m.destroyed_count = &destroyed;
  m.loads = &hook_loads;
  phone->dont_destroy_on_load(keeper);

  ASSERT_TRUE(phone->scenes().load("Game"));
  EXPECT_NE(phone->find("menu-root"), nullptr) << "nothing changes before the frame ends";
  phone.frame();
  EXPECT_EQ(phone->find("menu-root"), nullptr);
  EXPECT_NE(phone->find("spawn"), nullptr);
  EXPECT_NE(phone->find("RoomManager"), nullptr);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(notices, (std::vector<int>{0, 2}));
  EXPECT_EQ(hook_loads, (std::vector<int>{2}));
  EXPECT_EQ(phone->scenes().active_index(), 2);
  EXPECT_EQ(phone->find("spawn")->scene_index(), 2);

  EXPECT_FALSE(phone->scenes().load(7));
  EXPECT_TRUE(phone.log().contains("Scene with build index 7 is not in the build (0 Menu, 2 Game)"));
}

TEST(Scenes, AsyncLoadReportsProgressToNinetyPercentThenDone) {
  hw::test::Phone phone;
  add_scenes(phone.world());
  phone->scenes().async_load_frames = 3;
  auto op = phone->scenes().load_async(2);
  std::vector<float> seen;
  // The limit of ten frames keeps a load that never completes from hanging the test.
  for (int i = 0; i < 10 && !op->is_done(); ++i) {
    phone.frame();
    seen.push_back(op->progress());
  }
  ASSERT_TRUE(op->is_done());
  ASSERT_EQ(seen.size(), 4u);
  // Three loading frames share the first 0.9, so each adds 0.3. Activation takes a fourth frame
  // and brings the value to 1.
  EXPECT_FLOAT_EQ(seen[0], 0.3f);
  EXPECT_FLOAT_EQ(seen[1], 0.6f);
  EXPECT_FLOAT_EQ(seen[2], 0.9f);
  EXPECT_FLOAT_EQ(seen[3], 1.0f);
  EXPECT_NE(phone->find("game-root"), nullptr);
}

TEST(Scenes, AsyncLoadHeldBackStaysAtNinetyPercent) {
  hw::test::Phone phone;
  add_scenes(phone.world());
  auto op = phone->scenes().load_async("Game");
  op->allow_scene_activation = false;
  // More frames do not help: without permission to activate, progress rests at 0.9 and no object
  // of the scene is built. Once it is allowed, a single frame completes the load.
  phone.frames(20);
  EXPECT_FALSE(op->is_done());
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_EQ(phone->find("game-root"), nullptr);
  op->allow_scene_activation = true;
  phone.frame();
  EXPECT_TRUE(op->is_done());
  EXPECT_NE(phone->find("game-root"), nullptr);
}

TEST(Scenes, AsyncLoadsRunInTurnAndARepeatedRequestJoinsTheLastOne) {
  // A loading screen asked for while the previous load still runs must still be shown,
  // and the game scene asked for by two parties must be built once.
  hw::test::Phone phone;
  add_scenes(phone.world());
  phone->scenes().async_load_frames = 2;
  std::vector<int> loads;
  auto conn = phone->scenes().scene_loaded().connect([&](int i) { loads.push_back(i); });
  auto first = phone->scenes().load_async(0);
  // One of two loading frames has passed, so the first load is still running when the next two
  // requests come in.
  phone.frame();
  auto second = phone->scenes().load_async(2);
  auto again = phone->scenes().load_async(2);
  // The same operation is returned, so both callers see it complete together and scene 2 appears
  // once in the notices.
  EXPECT_EQ(second, again);
  for (int i = 0; i < 20 && !second->is_done(); ++i) phone.frame();
  EXPECT_TRUE(first->is_done());
  EXPECT_TRUE(second->is_done());
  EXPECT_EQ(loads, (std::vector<int>{0, 2}));
}

TEST(Templates, CopiesAreNamedCloneAndPlaced) {
  hw::test::Phone phone;
  phone->templates().add("Zombie", [](World& w) -> GameObject& { return w.create_object("Zombie"); });
  GameObject* z = phone->templates().instantiate("Zombie", Vec3(1, 2, 3));
  ASSERT_NE(z, nullptr);
  // The builder names the object plain Zombie, and the suffix is added by instantiate.
  EXPECT_EQ(z->name(), "Zombie(Clone)");
  EXPECT_EQ(z->transform().position(), Vec3(1, 2, 3));
  // An unknown template name gives a null pointer and a log line, so callers have to check the
  // result before using it.
  EXPECT_EQ(phone->templates().instantiate("Ghost"), nullptr);
  EXPECT_TRUE(phone.log().contains("No template named Ghost"));
}
