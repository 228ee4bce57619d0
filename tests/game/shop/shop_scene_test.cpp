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
using engine::GameObject;
using test::Phone;

scenes::ScenesSettings settings() {
  scenes::ScenesSettings s;
  const char* d = std::getenv("HW_SOURCE_DIR");
  // Without the variable, the root is found by going up four levels from this source path: shop,
  // game, tests, root.
  const std::string root =
      d ? d : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
  s.assets_dir = root + "/assets";
  s.bundle_url.clear();
  return s;
}

void enter(Phone& p, int scene) {
  p->scenes().load(scene);
  // The frames let the loaded scene build and start its objects, which the tests look up straight
  // afterwards.
  p.frames(2);
}

// A name that find does not return counts as not shown, so a misspelt name also reads as hidden.
bool active(Phone& p, std::string_view name) { return p->find(name) != nullptr; }

// A failed ASSERT leaves this helper alone; the calling test carries on without the tap.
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

// The character screen as a player meets it: the carousel starts on the stored character,
// a drag brings the next card to the centre and the chooser follows it, the select button
// stores that character, and the arrows move the carousel too.
TEST(ShopInScenes, CharacterCarouselDragsToTheNextCharacterAndSelectStoresIt) {
  Phone p;
  keys::set(p.prefs(), keys::kCurrentCharacter, 1);
  keys::set_flag(p.prefs(), keys::kChooseLanguage);  // past the first start's language window
  register_scenes(p.world(), settings());
  add_shop_to_scenes(p.world());
  enter(p, scene_index::kMenu);
  tap(p, "OpenCharacters");
  p.frames(2);
  GameObject* screen = p->find("CharacterChooser");
  ASSERT_TRUE(screen);
  auto& chooser = *screen->get_component<vuborpersonaja>();
  auto* carousel = p->find("CharacterCarousel")->get_component<SnapScrolling>();
  ASSERT_TRUE(carousel);
  ASSERT_EQ(carousel->bttn.size(), chooser.AllCharacters.size());
  auto shown = [&] {
    for (std::size_t k = 0; k < chooser.AllCharacters.size(); ++k)
      if (chooser.AllCharacters[k]->active_self()) return static_cast<int>(k);
    return -1;
  };
  EXPECT_EQ(carousel->minButtonNum, 1) << "the carousel opens on the stored character";
  EXPECT_EQ(shown(), 1);

  // Drag card 2 most of the way to the centre, then let go: the carousel snaps to it.
  engine::Vec2 one, two;
  ASSERT_TRUE(ui::element_center(p.world(), "CharacterCarousel Button1", one));
  ASSERT_TRUE(ui::element_center(p.world(), "CharacterCarousel Button2", two));
  const engine::Vec2 step = two - one;
  p.touch_down(two);
  p.frame();
  for (float f : {0.1f, 0.4f, 0.7f}) {
    p.touch_move(two - step * f);
    p.frame();
  }
  EXPECT_TRUE(carousel->dragging);
  p.touch_up(two - step * 0.7f);
  p.run(1.5);
  EXPECT_FALSE(carousel->dragging);
  EXPECT_EQ(carousel->minButtonNum, 2);
  engine::Vec2 centred;
  ASSERT_TRUE(ui::element_center(p.world(), "CharacterCarousel Button2", centred));
  EXPECT_NEAR(centred.x, one.x, 0.5f) << "card 2 rests where card 1 stood, at the centre";
  EXPECT_EQ(chooser.i, 2);
  EXPECT_EQ(shown(), 2);
  EXPECT_EQ(p.prefs().get_int("CurrentCharacter"), 1) << "browsing stores nothing";
  EXPECT_TRUE(active(p, "ButtonSelectCharacter"));
  EXPECT_FALSE(active(p, "TextSelectCharacter"));

  tap(p, "ButtonSelectCharacter");
  EXPECT_EQ(p.prefs().get_int("CurrentCharacter"), 2);
  EXPECT_FALSE(active(p, "ButtonSelectCharacter"));
  EXPECT_TRUE(active(p, "TextSelectCharacter"));

  // The chooser's arrow moves the carousel back a card.
  tap(p, "ArrowToLeft");
  p.run(0.5);
  EXPECT_EQ(chooser.i, 1);
  EXPECT_EQ(carousel->minButtonNum, 1);
  EXPECT_EQ(shown(), 1);
  EXPECT_TRUE(active(p, "ButtonSelectCharacter"));
  EXPECT_EQ(p.prefs().get_int("CurrentCharacter"), 2);

  // A tap on a card shows its character and brings the card to the centre; a tap on the
  // stored one shows its marker again.
  struct Case {
    int card;
    bool marker;
  };
  for (const Case& c : {Case{3, false}, Case{0, false}, Case{2, true}}) {
    tap(p, "CharacterCarousel Button" + std::to_string(c.card));
    p.run(0.5);
    EXPECT_EQ(chooser.i, c.card);
    EXPECT_EQ(shown(), c.card);
    EXPECT_EQ(carousel->minButtonNum, c.card);
    ASSERT_TRUE(ui::element_center(p.world(), "CharacterCarousel Button" + std::to_string(c.card), centred));
    EXPECT_NEAR(centred.x, one.x, 0.5f) << "card " << c.card << " rests at the centre";
    EXPECT_EQ(active(p, "TextSelectCharacter"), c.marker) << c.card;
    EXPECT_EQ(active(p, "ButtonSelectCharacter"), !c.marker) << c.card;
  }
  EXPECT_EQ(p.prefs().get_int("CurrentCharacter"), 2) << "a tap on a card stores nothing";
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
  // Neither phone joins a room, so equal ids must come from building the scene and not from an
  // exchange between the phones.
  for (Phone* p : {&a, &b}) {
    register_scenes(p->world(), settings());
    add_shop_to_scenes(p->world());
    enter(*p, scene_index::kMatch);
    engine::GameObject* car = (*p)->find("ColourCarNet");
    ASSERT_NE(car, nullptr);
    ids[k++] = car->get_component<engine::NetworkView>()->view_id;
  }
  // The array starts at zero, so this also shows that an id was really assigned.
  EXPECT_GT(ids[0], 0);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_LE(ids[0], 999) << "a scene view";
}

}  // namespace
}  // namespace hw::game
