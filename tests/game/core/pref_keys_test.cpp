/*
 * Checks how typed keys read and write a preferences store that starts empty. For language and
 * region, an absent or empty value gives the default, while an unknown code comes back as it was
 * stored.
 */
#include "game/core/pref_keys.hpp"

#include <gtest/gtest.h>

namespace hw::game::keys {
namespace {

TEST(PrefKeys, LanguageReadsEmptyAsRussianAndKeepsUnknownCodes) {
  struct Case {
    const char* name;
    // Keeps an absent key apart from one that holds an empty string; both must read as Russian.
    std::optional<std::string> stored;  // nothing: key absent
    std::string effective;
    std::optional<int> index;
  };
  const Case cases[] = {
      {"absent", std::nullopt, "Ru", 0},
      {"empty", "", "Ru", 0},
      {"Ru", "Ru", "Ru", 0},
      {"Eng", "Eng", "Eng", 1},
      {"Por", "Por", "Por", 2},
      {"Ukr", "Ukr", "Ukr", 3},
      {"wrong case", "eng", "eng", std::nullopt},
      {"unknown", "De", "De", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PrefsStore p;
    if (c.stored) set(p, kLanguage, *c.stored);
    EXPECT_EQ(effective_language(p), c.effective);
    // An unknown code has no index, so callers have to handle an empty result.
    EXPECT_EQ(language_index(p), c.index);
  }
}

TEST(PrefKeys, RegionReadsEmptyAsEuAndKeepsUnknownCodes) {
  engine::PrefsStore p;
  EXPECT_EQ(effective_region(p), "eu");
  set(p, kRegion, "");
  EXPECT_EQ(effective_region(p), "eu");
  set(p, kRegion, "asia");
  EXPECT_EQ(effective_region(p), "asia");
  set(p, kRegion, "mars");
  EXPECT_EQ(effective_region(p), "mars");
  EXPECT_FALSE(is_known_region("mars"));
  // Codes are matched by case: "eu" is the default region, "EU" is unknown.
  EXPECT_FALSE(is_known_region("EU"));
  for (auto r : kRegionCodes) EXPECT_TRUE(is_known_region(r));
}

TEST(PrefKeys, KeyOfTheWrongTypeReadsAsItsDefault) {
  engine::PrefsStore p;
  // Written by plain name, because the typed key would not store the wrong type.
  p.set_int(kLanguage.name, 1);
  p.set_string(kQualityS.name, "2");
  EXPECT_EQ(effective_language(p), "Ru");
  EXPECT_EQ(get(p, kQualityS), 0);
}

TEST(PrefKeys, FlagsAreThePresenceOfAnIntOne) {
  engine::PrefsStore p;
  EXPECT_FALSE(has(p, kEnbOn));
  set_flag(p, kEnbOn);
  EXPECT_TRUE(has(p, kEnbOn));
  EXPECT_EQ(p.get_int("EnbOn"), 1);
  clear(p, kEnbOn);
  EXPECT_FALSE(p.has_key("EnbOn"));
}

TEST(PrefKeys, ChoosingACarColourLeavesExactlyThatFlag) {
  engine::PrefsStore p;
  set_flag(p, kSetColorRed);
  set_flag(p, kSetColorAqua);  // a state older data might hold
  // Red is chosen twice in a row, so choosing the current colour again must not clear it.
  for (FlagKey chosen : {kSetColorYellow, kSetColorRed, kSetColorRed, kSetColorBlack}) {
    choose_car_colour(p, chosen);
    int present = 0;
    for (FlagKey k : kCarColourFlags) present += has(p, k) ? 1 : 0;
    EXPECT_EQ(present, 1);
    EXPECT_TRUE(has(p, chosen)) << chosen.name;
  }
}

}  // namespace
}  // namespace hw::game::keys
