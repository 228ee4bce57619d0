#include "game/scenes/scene_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/workshop/car_constructor_core.hpp"

namespace hw::game {
namespace {

TEST(SceneTable, EveryRowIsRegisteredWithItsNameAndAnExistingContentFile) {
  test::Phone p;
  auto settings = testing::test_scene_settings();
  register_scenes(p.world(), settings);
  auto rows = scenes::scene_table();
  ASSERT_EQ(p->scenes().table().size(), rows.size());
  for (const scenes::SceneRow& row : rows) {
    const engine::SceneInfo* info = p->scenes().info(row.build_index);
    ASSERT_NE(info, nullptr) << row.name;
    EXPECT_EQ(info->name, row.name);
    EXPECT_EQ(info->content_file, row.content_file);
    EXPECT_EQ(p->scenes().index_of(row.name), row.build_index);
    EXPECT_TRUE(std::filesystem::exists(scenes::content_path_of(p.world(), settings.assets_dir, row.build_index)))
        << row.content_file;
  }
  EXPECT_EQ(p->scenes().name_of(scene_index::kWorkshop), "Workshop");
}

TEST(SceneTable, UnknownIndexOrNameIsALoggedErrorNamingTheTable) {
  test::Phone p;
  p.log().set_capture(true);
  EXPECT_EQ(scenes::find_scene_row(p.world(), 9), nullptr);
  EXPECT_TRUE(
      p.log().contains("No scene with build index 9 in the scene table (0 Menu, 1 Lobby, 2 Match, "
                       "3 MatchLoading, 4 ReturnLoading, 5 Workshop)"));
  EXPECT_EQ(scenes::find_scene_row(p.world(), "Garage"), nullptr);
  EXPECT_TRUE(
      p.log().contains("No scene named 'Garage' in the scene table (0 Menu, 1 Lobby, 2 Match, 3 MatchLoading, "
                       "4 ReturnLoading, 5 Workshop)"));
  EXPECT_EQ(scenes::content_path_of(p.world(), "assets", -1), "");
  ASSERT_NE(scenes::find_scene_row(p.world(), "Match"), nullptr);
  EXPECT_EQ(scenes::find_scene_row(p.world(), "Match")->build_index, scene_index::kMatch);
}

TEST(SceneTable, TheWorkshopRowBuildsTheGarageThroughTheRegistry) {
  test::Phone p;
  register_scenes(p.world(), testing::test_scene_settings());
  ASSERT_TRUE(p->scenes().load("Workshop"));
  p.frames(2);
  EXPECT_EQ(p->scenes().active_index(), scene_index::kWorkshop);
  EXPECT_NE(p->find_object_of_type<workshop::CarConstructorCore>(), nullptr);
}

}  // namespace
}  // namespace hw::game
