#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/pref_keys.hpp"
#include "game/shop/bool_array_pref.hpp"
#include "game/shop/shop_screens.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

namespace ui = engine::ui;
using test::Phone;

// A main menu with the skin shop on its canvas; costs 0, 500, 1000, 1500, 2000.
struct ShopFixture : ::testing::Test {
  Phone phone;
  // Null until open() has run. The helpers below dereference it without a check.
  SkinChanger* shop = nullptr;

  void open(int frames = 1) {
    phone->build([&] {
      auto& canvas = ui::make_canvas(phone.world(), "Canvas");
      SkinShopSettings settings;
      settings.costs = {0, 500, 1000, 1500, 2000};
      shop = &build_skin_shop(phone.world(), canvas, settings);
    });
    phone.frames(frames);
  }
  MoneyManager& money() { return *shop->MoneyManager; }
  int balance() { return MoneyManager::coinsCount(phone.world()); }
  ui::Button& buy() { return *shop->buyBttn; }
  std::string price() { return shop->priceText->text(); }
  std::string caption() { return shop->priceText2->text(); }
  bool price_shown() { return shop->priceText->game_object().active_self(); }
  bool caption_shown() { return shop->priceText2->game_object().active_self(); }
  std::vector<bool> owned() {
    std::vector<bool> o;
    for (const Skin& s : shop->info) o.push_back(s.inStock);
    return o;
  }
  // Which of the menu's display models and of the shop's preview models are shown.
  int shown_display() {
    int shown = -1;
    const engine::Ref<engine::GameObject>* m[] = {&shop->player1, &shop->player2, &shop->player3, &shop->player4,
                                                  &shop->player5};
    for (int k = 0; k < 5; ++k)
      if ((*m[k])->active_self()) {
        EXPECT_EQ(shown, -1) << "two display models shown";
        shown = k;
      }
    return shown;
  }
  int shown_preview() {
    int shown = -1;
    auto& t = shop->player->transform();
    for (std::size_t k = 0; k < t.child_count(); ++k)
      if (t.child(k)->game_object().active_self()) {
        EXPECT_EQ(shown, -1) << "two preview models shown";
        shown = static_cast<int>(k);
      }
    return shown;
  }
  void scroll_to(int k) {
    while (shop->index < k) shop->ScrollRight();
    while (shop->index > k) shop->ScrollLeft();
  }
};

TEST_F(ShopFixture, FirstStartOwnsSkinsZeroThreeFourWithSkinZeroChosenAndNoCoins) {
  open();
  EXPECT_EQ(owned(), (std::vector<bool>{true, false, false, true, true}));
  EXPECT_EQ(shop->index, 0);
  EXPECT_EQ(shop->i, 0);
  EXPECT_EQ(balance(), 0);
  EXPECT_EQ(money().coins->text(), "0");
  EXPECT_EQ(phone.prefs().get_int("coinsFinal", -1), 0) << "written every frame";
  // No language is stored in this test, so the captions are the Russian ones.
  EXPECT_EQ(price(), "ВЫБРАНО");
  EXPECT_FALSE(caption_shown());
  EXPECT_FALSE(buy().interactable);
  EXPECT_EQ(shown_display(), 0);
  EXPECT_EQ(shown_preview(), 0);
  EXPECT_TRUE(shop->rightg->active_self());
  EXPECT_FALSE(shop->leftg->active_self());
  // Skins 3 and 4 are owned in memory only; nothing is stored until a purchase.
  EXPECT_FALSE(phone.prefs().has_key("StockArray1"));
  EXPECT_FALSE(phone.prefs().has_key("chosenSkin1"));
}

TEST_F(ShopFixture, BuyingAtExactlyTheBalanceLeavesNothingAndSelectsTheSkin) {
  keys::set(phone.prefs(), keys::kCoinsFinal, 500);
  keys::set(phone.prefs(), keys::kLanguage, "Eng");
  open();
  EXPECT_EQ(balance(), 500);
  shop->ScrollRight();
  EXPECT_EQ(price(), "500");
  EXPECT_TRUE(caption_shown());
  EXPECT_EQ(caption(), "Buy for ");
  EXPECT_TRUE(buy().interactable);
  EXPECT_EQ(shown_preview(), 1);
  // Browsing changes the model in the menu too, even though skin 1 is not owned yet.
  EXPECT_EQ(shown_display(), 1);

  // No frame runs between the press and the checks, so the press itself has to pay, store, choose
  // and refresh the labels.
  buy().press();
  EXPECT_EQ(balance(), 0);
  EXPECT_EQ(shop->coinsText->text(), "0");
  EXPECT_EQ(phone.prefs().get_int("coinsFinal", -1), 0);
  // Compared as exact text, so a change of the stored format shows up here. Encoding and decoding
  // in turn would not reveal one.
  EXPECT_EQ(phone.prefs().get_string("StockArray1"), "Ah4AAAADAAAA") << "30 flags, 0 and 1 set";
  EXPECT_EQ(phone.prefs().get_int("chosenSkin1", -1), 1);
  EXPECT_EQ(price(), "SELECTED");
  EXPECT_FALSE(caption_shown());
  EXPECT_FALSE(buy().interactable);
  EXPECT_TRUE(shop->info[1].inStock);
}

TEST_F(ShopFixture, NotEnoughCoinsShowsTheCaptionForHalfASecondAndBuysNothing) {
  // One coin less than the price of 500.
  keys::set(phone.prefs(), keys::kCoinsFinal, 499);
  keys::set(phone.prefs(), keys::kLanguage, "Eng");
  open();
  shop->ScrollRight();
  buy().press();
  EXPECT_EQ(caption(), "Not enough exp");
  EXPECT_TRUE(caption_shown());
  EXPECT_FALSE(price_shown());
  // The message lasts half a second. The checks at 0.45 s and 0.55 s leave 0.05 s on either side
  // for frame rounding.
  phone.run(0.45);
  EXPECT_EQ(caption(), "Not enough exp");
  EXPECT_FALSE(price_shown());
  phone.run(0.1);
  EXPECT_EQ(caption(), "Buy for ");
  EXPECT_TRUE(price_shown());
  EXPECT_EQ(price(), "500");
  EXPECT_EQ(balance(), 499);
  EXPECT_FALSE(shop->info[1].inStock);
  EXPECT_FALSE(phone.prefs().has_key("StockArray1"));
  EXPECT_FALSE(phone.prefs().has_key("chosenSkin1"));
}

TEST_F(ShopFixture, ScrollingPastEitherEndChangesNothing) {
  keys::set(phone.prefs(), keys::kLanguage, "Eng");
  open();
  struct Case {
    int at;
    bool right;  // the scroll that would leave the range
  };
  // At skin 0 the extra scroll goes left and at skin 4 it goes right.
  for (Case c : {Case{0, false}, Case{4, true}}) {
    scroll_to(c.at);
    // Lets the updates made by a frame settle before the snapshot, so that the later comparison
    // sees just the effect of the extra scroll.
    phone.frame();
    const std::string before_price = price(), before_caption = caption();
    const bool before_interactable = buy().interactable;
    if (c.right) shop->ScrollRight();
    else shop->ScrollLeft();
    phone.frame();
    EXPECT_EQ(shop->index, c.at);
    EXPECT_EQ(price(), before_price);
    EXPECT_EQ(caption(), before_caption);
    EXPECT_EQ(buy().interactable, before_interactable);
    EXPECT_EQ(shown_preview(), c.at);
    EXPECT_EQ(shop->leftg->active_self(), c.at > 0);
    EXPECT_EQ(shop->rightg->active_self(), c.at < 4);
  }
}

TEST_F(ShopFixture, BrowsingBackToTheWornSkinShowsItSelectedAndTheOthersSelectable) {
  keys::set(phone.prefs(), keys::kLanguage, "Eng");
  open();
  scroll_to(3);
  EXPECT_EQ(price(), "SELECT");
  buy().press();
  EXPECT_EQ(phone.prefs().get_int("chosenSkin1", -1), 3);
  // Away and back: the worn skin still says so and cannot be taken twice.
  scroll_to(4);
  EXPECT_EQ(price(), "SELECT");
  scroll_to(3);
  EXPECT_EQ(price(), "SELECTED");
  EXPECT_FALSE(buy().interactable);
  // The skin worn before is on offer again.
  scroll_to(0);
  EXPECT_EQ(price(), "SELECT");
  EXPECT_TRUE(buy().interactable);
  buy().press();
  EXPECT_EQ(phone.prefs().get_int("chosenSkin1", -1), 0);
  scroll_to(1);
  scroll_to(0);
  EXPECT_EQ(price(), "SELECTED");
  scroll_to(3);
  EXPECT_EQ(price(), "SELECT");
  EXPECT_TRUE(buy().interactable);

  // A skin marked chosen in the scene shows the selected caption and cannot be taken.
  shop->info[4].isChosen = true;
  scroll_to(4);
  EXPECT_EQ(price(), "SELECTED");
  EXPECT_FALSE(buy().interactable);
}

TEST_F(ShopFixture, AcceptShowsTheChosenSkinInTheMenuNotTheLastBrowsed) {
  keys::set(phone.prefs(), keys::kChosenSkin1, 3);
  open();
  EXPECT_EQ(shop->index, 3) << "browsing starts at the chosen skin";
  EXPECT_EQ(shown_display(), 3);
  scroll_to(1);
  EXPECT_EQ(shown_display(), 1);
  // Browsing had put skin 1 on display in the menu. Accepting brings back the stored choice, 3,
  // and leaves the shop's preview on the browsed skin.
  shop->AcceptMenuSkin();
  EXPECT_EQ(shown_display(), 3);
  EXPECT_EQ(shown_preview(), 1);
}

TEST_F(ShopFixture, BalanceLabelCountsInStepsOfFiftyAndStopsOnTheBalance) {
  keys::set(phone.prefs(), keys::kCoinsFinal, 120);
  open();
  EXPECT_EQ(money().coins->text(), "120") << "the stored balance shows at once";
  // The balance goes from 120 to 240 and the label follows by 50 per frame: 170, 220, then 240,
  // because a full step to 270 would pass the target.
  money().IncrementPoint2AfterAds(120);
  std::vector<std::string> shown;
  for (int f = 0; f < 4; ++f) {
    phone.frame();
    shown.push_back(money().coins->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"170", "220", "240", "240"}));
  EXPECT_EQ(phone.prefs().get_int("coinsFinal"), 240);

  // Counting down works the same way from 240: 190, 140, then 100 instead of 90.
  MoneyManager::coinsCount(phone.world()) = 100;
  shown.clear();
  for (int f = 0; f < 4; ++f) {
    phone.frame();
    shown.push_back(money().coins->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"190", "140", "100", "100"}));
}

TEST_F(ShopFixture, ShopShowsTheBalanceInMemoryAtCreationBeforeTheStoredOneLoads) {
  keys::set(phone.prefs(), keys::kCoinsFinal, 700);
  MoneyManager::coinsCount(phone.world()) = 40;  // as left by an earlier scene
  open();
  // The shop's label took the 40 that was in memory when it was built. The first frame then loaded
  // 700 into the balance, and the label did not follow.
  EXPECT_EQ(shop->coinsText->text(), "40");
  EXPECT_EQ(balance(), 700);
}

TEST_F(ShopFixture, StoredArrayShorterThanTheShopIsPaddedAndKeepsSkinZero) {
  struct Case {
    const char* what;
    std::string stored;
    std::vector<bool> owned;
    std::string log;  // expected error, empty for none
  };
  // Text that can't be read gives the same ownership as a first start, plus one error. In the
  // second case the stored flag for skin 0 is false, yet the skin is still owned.
  const Case cases[] = {
      {"damaged text", "@@@@", {true, false, false, true, true}, "Corrupt preference file for StockArray1"},
      {"two flags, skin 1 owned", encode_bool_array({false, true}), {true, true, false, true, true}, ""},
  };
  for (const Case& c : cases) {
    // Each case gets a phone of its own, so no stored array or log line carries over; the
    // fixture's phone is not used.
    Phone p;
    p.prefs().set_string("StockArray1", c.stored);
    // Exactly the price of skin 2, which is bought below.
    keys::set(p.prefs(), keys::kCoinsFinal, 1000);
    SkinChanger* s = nullptr;
    p->build([&] { s = &build_skin_shop(p.world(), ui::make_canvas(p.world(), "Canvas")); });
    p.frame();
    std::vector<bool> o;
    for (const Skin& k : s->info) o.push_back(k.inStock);
    EXPECT_EQ(o, c.owned) << c.what;
    EXPECT_EQ(s->StockCheck.size(), 30u) << c.what;
    if (!c.log.empty()) {
      int seen = 0;
      // rfind with position 0 matches just at the start of the line, so this counts lines that
      // begin with the expected text.
      for (const auto& line : p.log().captured()) seen += line.text.rfind(c.log, 0) == 0;
      EXPECT_EQ(seen, 1) << c.what;
    }
    // Buying skin 2 stores a full array.
    s->ScrollRight();
    s->ScrollRight();
    s->buyBttn->press();
    auto stored = decode_bool_array(p.prefs().get_string("StockArray1"), "StockArray1", p.log());
    ASSERT_EQ(stored.size(), 30u) << c.what;
    EXPECT_TRUE(stored[0] && stored[2]) << c.what;
    // Skin 1 must keep its earlier state: the purchase writes back the array that was loaded and
    // padded, not a fresh one.
    EXPECT_EQ(stored[1], c.owned[1]) << c.what;
  }
}

TEST_F(ShopFixture, CaptionsFollowTheLanguageOfEachFrame) {
  open();
  struct Case {
    const char* code;
    const char* select;
    const char* prefix;
  };
  const Case cases[] = {
      {"Eng", "SELECT", "Buy for "},   {"Por", "SELECIONAR", "Comprar "}, {"Ru", "ВЫБРАТЬ", "Купить за "},
      {"Ukr", "ОБРАТИ", "Купити за "}, {"", "ВЫБРАТЬ", "Купить за "},
  };
  for (const Case& c : cases) {
    keys::set(phone.prefs(), keys::kLanguage, c.code);
    phone.frame();
    scroll_to(3);
    EXPECT_EQ(price(), c.select) << c.code;
    scroll_to(1);
    EXPECT_EQ(caption(), c.prefix) << c.code;
    scroll_to(0);
  }
  // An unknown code leaves the captions as they were; the step still runs.
  keys::set(phone.prefs(), keys::kLanguage, "Eng");
  phone.frame();
  scroll_to(3);
  keys::set(phone.prefs(), keys::kLanguage, "Deu");
  phone.frame();
  scroll_to(1);
  EXPECT_EQ(price(), "500");
  EXPECT_EQ(caption(), "Buy for ") << "kept from the last known language";
}

TEST_F(ShopFixture, TheScreenButtonsWorkByTouch) {
  keys::set(phone.prefs(), keys::kCoinsFinal, 600);
  keys::set(phone.prefs(), keys::kLanguage, "Eng");
  open();
  // Taps the centre of a named element, so the press travels through touch handling. A failed
  // ASSERT leaves the lambda and not the test.
  auto tap = [&](const char* name) {
    engine::Vec2 at;
    ASSERT_TRUE(ui::element_center(phone.world(), name, at)) << name;
    phone.tap(at);
  };
  tap("ArrowRight");
  EXPECT_EQ(shop->index, 1);
  tap("BuyButton");
  // 600 coins less the price of 500.
  EXPECT_EQ(balance(), 100);
  EXPECT_EQ(phone.prefs().get_int("chosenSkin1", -1), 1);
  // Going back to skin 0 changes the menu's model but not the stored choice, so AcceptSkin has to
  // return the display to skin 1.
  tap("ArrowLeft");
  EXPECT_EQ(shop->index, 0);
  EXPECT_EQ(shown_display(), 0);
  tap("AcceptSkin");
  EXPECT_EQ(shown_display(), 1);
  EXPECT_EQ(phone->find("AcceptSkin Text")->get_component<ui::Text>()->text(), "ACCEPT");
}

}  // namespace
}  // namespace hw::game
