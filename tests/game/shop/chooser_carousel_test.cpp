#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/pref_keys.hpp"
#include "game/shop/shop_screens.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

namespace ui = engine::ui;
using test::Phone;

struct Chooser {
  Phone phone;
  vuborpersonaja* c = nullptr;
  explicit Chooser(std::optional<int> stored = std::nullopt) {
    // Written before the chooser is built so that it starts on this value. Without an argument the
    // key stays absent, which is not the same as a stored 0.
    if (stored) keys::set(phone.prefs(), keys::kCurrentCharacter, *stored);
    phone->build([&] { c = &build_character_chooser(phone.world(), ui::make_canvas(phone.world(), "Canvas")); });
    phone.frame();
  }
  // Gives the index of the visible character, or -1 if there is none. The loop goes on after a hit
  // so that a second visible character is reported.
  int shown() {
    int s = -1;
    for (std::size_t k = 0; k < c->AllCharacters.size(); ++k)
      if (c->AllCharacters[k]->active_self()) {
        EXPECT_EQ(s, -1) << "two characters shown";
        s = static_cast<int>(k);
      }
    return s;
  }
  // What the player sees: shown model, left, right, select button, selected marker.
  std::string state() {
    // Example: "1 LR select" means character 1 with both arrows and the select button. A hidden
    // arrow prints as "-". The button and the marker are read separately, so showing both at once
    // would print "select selected" and fail.
    return std::to_string(shown()) + (c->ArrowToLeft->active_self() ? " L" : " -") +
           (c->ArrowToRight->active_self() ? "R" : "-") + (c->ButtonSelectCharacter->active_self() ? " select" : "") +
           (c->TextSelectCharacter->active_self() ? " selected" : "");
  }
};

TEST(CharacterChooser, FirstStartStoresCharacterZeroAndShowsItSelected) {
  Chooser ch;
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(ch.phone.prefs().get_int("CurrentCharacter", -1), 0);
  ASSERT_TRUE(ch.phone.prefs().has_key("CurrentCharacter"));
  EXPECT_EQ(ch.state(), "0 -R selected");
}

// No frame runs between the calls, so each step has to update the model, arrows, button and marker
// itself.
TEST(CharacterChooser, BrowsingBackToTheStoredCharacterHidesTheSelectButton) {
  Chooser ch;
  vuborpersonaja& c = *ch.c;
  c.ArrowRight();
  EXPECT_EQ(ch.state(), "1 LR select");
  c.ArrowRight();
  c.ArrowRight();
  EXPECT_EQ(ch.state(), "3 L- select");
  c.ArrowRight();
  EXPECT_EQ(ch.state(), "3 L- select") << "no step past the last";
  c.SelectCharacter();
  EXPECT_EQ(ch.phone.prefs().get_int("CurrentCharacter"), 3);
  EXPECT_EQ(ch.state(), "3 L- selected");
  // The marker belongs to the stored character 3, so stepping to 2 brings the select button back
  // and stepping to 3 again hides it.
  c.ArrowLeft();
  EXPECT_EQ(ch.state(), "2 LR select");
  c.ArrowRight();
  EXPECT_EQ(ch.state(), "3 L- selected");
  c.ArrowLeft();
  c.ArrowLeft();
  c.ArrowLeft();
  EXPECT_EQ(ch.state(), "0 -R select");
  c.ArrowLeft();
  EXPECT_EQ(ch.state(), "0 -R select") << "no step before the first";
}

TEST(CharacterChooser, StartsOnTheStoredChoice) {
  struct Case {
    int stored;
    std::string state;
    int kept;  // what "CurrentCharacter" holds afterwards
  };
  // With four characters the valid range is 0 to 3. A stored 9 falls back to character 0, is
  // logged once, and is overwritten in the store.
  for (const Case& k : {Case{3, "3 L- selected", 3}, Case{1, "1 LR selected", 1}, Case{9, "0 -R selected", 0}}) {
    Chooser ch(k.stored);
    EXPECT_EQ(ch.state(), k.state) << k.stored;
    EXPECT_EQ(ch.phone.log().count("CurrentCharacter holds 9, but there are 4 characters; choosing character 0"),
              k.stored == 9 ? 1 : 0);
    EXPECT_EQ(ch.phone.prefs().get_int("CurrentCharacter"), k.kept);
  }
}

// ---- carousel ----

struct Carousel {
  Phone phone;
  SnapCarousel* s = nullptr;
  explicit Carousel(float frame_time_s, bool second = false)
      : phone([&] {
          test::PhoneOptions o;
          o.frame_time_s = frame_time_s;
          return o;
        }()) {
    CarouselSettings cs;
    cs.second = second;
    phone->build([&] { s = &build_snap_carousel(phone.world(), ui::make_canvas(phone.world(), "Canvas"), cs); });
    phone.frame();
  }
  float x() { return s->panel->anchored_position.x; }
};

TEST(Carousel, SnapsToTheNearestButtonAndATieGoesToTheHigherIndex) {
  struct Case {
    float frame_time_s;
    float start_x;
    int nearest;
    float after_one_frame;
  };
  const Case cases[] = {
      {0.1f, -150.0f, 1, -300.0f},  // tie between buttons 0 and 1
      {0.1f, -449.0f, 1, -300.0f},          {0.1f, -451.0f, 2, -600.0f},
      {0.25f, -750.0f, 3, -900.0f},          // tie between 2 and 3, a long frame
      {0.05f, -150.0f, 1, -150.0f - 75.0f},  // half of the way
  };
  for (const Case& c : cases) {
    Carousel car(c.frame_time_s);
    EXPECT_EQ(car.s->bttnDistance, 300);
    car.s->panel->anchored_position.x = c.start_x;
    car.phone.frame();
    EXPECT_EQ(car.s->minButtonNum, c.nearest) << c.start_x;
    EXPECT_FLOAT_EQ(car.x(), c.after_one_frame) << c.start_x << " at " << c.frame_time_s;
    if (c.frame_time_s >= 0.1f) { EXPECT_EQ(car.x(), c.after_one_frame) << "lands exactly"; }
  }
}

TEST(Carousel, DraggingHoldsTheGlideAndLettingGoSettles) {
  for (bool second : {false, true}) {
    Carousel car(1.0f / 60.0f, second);
    engine::Vec2 at = ui::center_of(*car.s->bttn[0]);
    car.phone.touch_down(at);
    car.phone.frame();
    car.phone.touch_move(at + engine::Vec2(-40, 0));
    car.phone.frame();
    // The finger ends 200 units to the left, which leaves the content closer to -300 than to 0, so
    // it settles on button 1 after release.
    car.phone.touch_move(at + engine::Vec2(-200, 0));
    car.phone.frame();
    EXPECT_TRUE(car.s->dragging) << "begin drag reached the carousel";
    const float held = car.x();
    EXPECT_LT(held, -100.0f) << "the drag moved the content";
    car.phone.frame();
    EXPECT_EQ(car.x(), held) << "no glide while dragging";
    car.phone.touch_up(at + engine::Vec2(-200, 0));
    car.phone.frame();
    EXPECT_FALSE(car.s->dragging);
    car.phone.run(2.0);
    // At 60 frames a second a frame covers part of the remaining distance, so the content closes
    // in on -300 and a small tolerance is needed.
    EXPECT_NEAR(car.x(), -300.0f, 0.01f);
    EXPECT_EQ(car.s->minButtonNum, 1);
  }
}

TEST(Carousel, FewerThanTwoButtons) {
  struct Case {
    std::vector<std::string> captions;
    bool logged;
  };
  for (const Case& c : {Case{{"only"}, false}, Case{{}, true}}) {
    Phone phone;
    CarouselSettings cs;
    cs.captions = c.captions;
    SnapCarousel* s = nullptr;
    phone->build([&] { s = &build_snap_carousel(phone.world(), ui::make_canvas(phone.world(), "Canvas"), cs); });
    phone.frame();
    s->panel->anchored_position.x = -120;
    phone.run(1.0);
    EXPECT_EQ(phone.log().count("SnapScrolling on Carousel has a missing or empty button list (bttn)"),
              c.logged ? 1 : 0);
    EXPECT_EQ(s->bttnDistance, 0);
    if (c.logged) {
      EXPECT_EQ(s->panel->anchored_position.x, -120.0f) << "a carousel without buttons stays still";
    } else {
      EXPECT_NEAR(s->panel->anchored_position.x, 0.0f, 0.01f) << "one button snaps to its start";
    }
  }
}

TEST(Carousel, GlideAndNearestRules) {
  EXPECT_EQ(carousel::nearest({}), -1);
  // Takes the distances and returns an index. Among equal smallest values the last one wins, and
  // an empty list gives -1.
  EXPECT_EQ(carousel::nearest({5, 5, 5}), 2);
  EXPECT_EQ(carousel::nearest({1, 0, 0, 3}), 2);
  // A frame time of zero or less leaves the position where it was.
  EXPECT_EQ(carousel::glide(10, 20, 0), 10);
  EXPECT_EQ(carousel::glide(10, 20, -1), 10);
  EXPECT_EQ(carousel::glide(0.1f, -300.0f, 0.1f), -300.0f);
}

}  // namespace
}  // namespace hw::game
