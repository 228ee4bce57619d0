#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/game_object.hpp"
#include "engine/network/network_view.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/scenes/register_scenes.hpp"
#include "game/shop/shop_scene_steps.hpp"
#include "game/shop/shop_screens.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

namespace ui = engine::ui;
using test::Phone;

scenes::ScenesSettings settings() {
  scenes::ScenesSettings s;
  const char* d = std::getenv("HW_SOURCE_DIR");
  const std::string root =
      d ? d : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
  s.assets_dir = root + "/assets";
  s.bundle_url.clear();
  return s;
}

void enter(Phone& p, int scene) {
  p->scenes().load(scene);
  p.frames(2);
}

bool active(Phone& p, std::string_view name) { return p->find(name) != nullptr; }

void tap(Phone& p, std::string_view name) {
  engine::Vec2 at;
  ASSERT_TRUE(ui::element_center(p.world(), name, at)) << name;
  p.tap(at);
}

TEST(ShopInScenes, MenuOpensOneScreenAtATimeAndShowsTheStoredBalance) {
  Phone p;
  keys::set(p.prefs(), keys::kCoinsFinal, 300);
  keys::set(p.prefs(), keys::kLanguage, "Eng");
  register_scenes(p.world(), settings());
  add_shop_to_scenes(p.world());
  enter(p, scene_index::kMenu);

  for (const char* screen : {"SkinShop", "CharacterChooser", "CarColours"}) EXPECT_FALSE(active(p, screen)) << screen;
  ASSERT_TRUE(active(p, "Coins"));
  EXPECT_EQ(p->find("Coins")->get_component<ui::Text>()->text(), "300") << "the counter loads when the menu starts";
  EXPECT_EQ(p->find("OpenSkinShop Text")->get_component<ui::Text>()->text(), "SKINS");

  tap(p, "OpenSkinShop");
  ASSERT_TRUE(active(p, "SkinShop"));
  EXPECT_EQ(p->find("ShopCoins")->get_component<ui::Text>()->text(), "300");
  EXPECT_EQ(p->find("SkinShop")->get_component<SkinChanger>()->priceText->text(), "SELECTED");

  for (const char* menu : {"OpenCarColours", "StartButton", "MenuSkins"})
    EXPECT_FALSE(active(p, menu)) << menu << ": the menu hides behind an open screen";
  tap(p, "SkinShop Close");
  EXPECT_FALSE(active(p, "SkinShop"));
  EXPECT_TRUE(active(p, "StartButton"));
  tap(p, "OpenCharacters");
  ASSERT_TRUE(active(p, "CharacterChooser"));
  p.press_key("escape");
  p.frames(2);
  EXPECT_FALSE(active(p, "CharacterChooser")) << "Escape closes the open screen";
  EXPECT_TRUE(active(p, "OpenCarColours"));
  tap(p, "OpenCarColours");
  EXPECT_TRUE(active(p, "CarColours"));
  EXPECT_FALSE(active(p, "SkinShop"));
  EXPECT_TRUE(keys::has(p.prefs(), keys::kSetColorGreen)) << "the colour screen started when opened";
  tap(p, "ColourRed");
  EXPECT_TRUE(keys::has(p.prefs(), keys::kSetColorRed));
  tap(p, "CarColours Close");
  tap(p, "OpenCharacters");
  EXPECT_TRUE(active(p, "CharacterChooser"));
  EXPECT_TRUE(p.prefs().has_key("CurrentCharacter"));
}

TEST(ShopInScenes, MenuShowsTheStoredSkinBeforeTheShopIsOpened) {
  Phone p;
  keys::set(p.prefs(), keys::kChosenSkin1, 3);
  register_scenes(p.world(), settings());
  add_shop_to_scenes(p.world());
  enter(p, scene_index::kMenu);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(active(p, "player" + std::to_string(k)), k == 4) << "player" << k;
}

TEST(ShopInScenes, MatchCarTakesTheSameViewIdOnEveryClient) {
  Phone a(test::PhoneOptions{.name = "a"}), b(test::PhoneOptions{.name = "b"});
  int ids[2] = {0, 0};
  int k = 0;
  for (Phone* p : {&a, &b}) {
    register_scenes(p->world(), settings());
    add_shop_to_scenes(p->world());
    enter(*p, scene_index::kMatch);
    engine::GameObject* car = (*p)->find("ColourCarNet");
    ASSERT_NE(car, nullptr);
    ids[k++] = car->get_component<engine::NetworkView>()->view_id;
  }
  EXPECT_GT(ids[0], 0);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_LE(ids[0], 999) << "a scene view";
}

}  // namespace
}  // namespace hw::game
