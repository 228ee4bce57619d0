#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/back_key.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/language_window.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/pref_keys.hpp"
#include "support/phone.hpp"

using namespace hw;
using namespace hw::game;
using engine::GameObject;
using engine::ui::Text;
using engine::ui::TextKind;

namespace {

// The order is Ru, Eng, Por, Ukr, as in every FourTexts here.
const FourTexts kPlay{"Играть", "Play", "Jogar", "Грати"};

// One label of every class, each with its own texts.
struct Labels {
  struct Row {
    const char* cls;
    TextKind kind;
    int ru_size;
    int eng_size;
    Text* text = nullptr;
  };
  std::vector<Row> rows = {
      {"TextLanguage", TextKind::Plain, 40, 40},
      {"TextLanguage2", TextKind::Rich, 63, 63},
      {"TextLanguageMultiplayer", TextKind::Rich, 50, 55},
      {"TextLanguageMultiplayerTEXT", TextKind::Plain, 54, 54},
      {"TextLanguagePing", TextKind::Plain, 25, 25},
      {"TextLanguageTMP", TextKind::Rich, 36, 36},
      {"texttmpstore", TextKind::Rich, 43, 43},
      {"texttmpstore2", TextKind::Rich, 30, 30},
  };

  explicit Labels(test::Phone& phone) {
    phone->build([&] {
      GameObject& canvas = engine::ui::make_canvas(phone.world(), "Canvas");
      for (Row& r : rows) {
        GameObject& o = engine::ui::make_text(phone.world(), canvas, r.cls, {}, "scene text", r.kind);
        r.text = o.get_component<Text>();
        // None of the expected sizes is 12, so a right size later on must have been set by the
        // label's component.
        r.text->font_size = 12;
        std::string c = r.cls;
        // Each text carries its class name, so a label that shows another one's text is noticed.
        FourTexts t{c + " ru", c + " eng", c + " por", c + " ukr"};
        // The class is a template argument and can't be taken from a string at run time, hence one
        // line per class. A new row needs its own line here, or its label keeps "scene text".
        if (c == "TextLanguage") localise<TextLanguage>(o, t);
        if (c == "TextLanguage2") localise<TextLanguage2>(o, t);
        if (c == "TextLanguageMultiplayer") localise<TextLanguageMultiplayer>(o, t);
        if (c == "TextLanguageMultiplayerTEXT") localise<TextLanguageMultiplayerTEXT>(o, t);
        if (c == "TextLanguagePing") localise<TextLanguagePing>(o, t);
        if (c == "TextLanguageTMP") localise<TextLanguageTMP>(o, t);
        if (c == "texttmpstore") localise<texttmpstore>(o, t);
        if (c == "texttmpstore2") localise<texttmpstore2>(o, t);
      }
    });
  }
};

TEST(Localisation, EveryClassFollowsTheStoredLanguageWithItsFontSize) {
  test::Phone phone;
  Labels labels(phone);
  phone.frame();  // no key: Russian
  for (auto& r : labels.rows) {
    EXPECT_EQ(r.text->text(), std::string(r.cls) + " ru");
    EXPECT_EQ(r.text->font_size, r.ru_size) << r.cls;
  }
  struct Step {
    const char* code;
    const char* suffix;
  };
  // The empty code comes right after "Ukr", so it has to bring Russian back actively; keeping the
  // last language would fail.
  for (Step s : {Step{"Eng", " eng"}, Step{"Por", " por"}, Step{"Ukr", " ukr"}, Step{"", " ru"}, Step{"Ru", " ru"}}) {
    keys::set(phone.prefs(), keys::kLanguage, s.code);
    phone.frame();  // the very next frame
    for (auto& r : labels.rows) {
      EXPECT_EQ(r.text->text(), std::string(r.cls) + s.suffix) << s.code;
      int size = std::string(s.code) == "Eng" ? r.eng_size : r.ru_size;
      EXPECT_EQ(r.text->font_size, size) << r.cls << " " << s.code;
    }
  }
}

// A scene switches at the end of a frame and is drawn before its first frame step, and a
// panel opened by a tap is drawn before its labels' first step too: a label that kept its
// scene text until then showed one frame of it in every other language.
TEST(Localisation, ALabelReadsTheStoredLanguageFromItsCreationBeforeItsFirstFrame) {
  test::Phone phone;
  keys::set(phone.prefs(), keys::kLanguage, "Ukr");
  Labels labels(phone);
  for (auto& r : labels.rows) {
    EXPECT_EQ(r.text->text(), std::string(r.cls) + " ukr");
    EXPECT_EQ(r.text->font_size, r.ru_size) << r.cls;
  }
  // The flag of the language button too.
  GameObject* flag[4] = {};
  phone->build([&] {
    GameObject& host = phone->create_object("Flags");
    for (auto*& f : flag) f = &phone->create_object("Flag", &host);
    auto& filter = host.add_component<Filtringbutton>();
    filter.dropRu = flag[0]->ref();
    filter.dropEu = flag[1]->ref();
    filter.dropPor = flag[2]->ref();
    filter.dropUkr = flag[3]->ref();
  });
  EXPECT_TRUE(flag[3]->active_self());
  EXPECT_FALSE(flag[0]->active_self());
  // A hidden panel's labels are created when it opens, mid-frame.
  GameObject* panel = nullptr;
  Text* late = nullptr;
  phone->build([&] {
    panel = &engine::ui::make_panel(phone.world(), *phone->find("Canvas"), "Panel");
    GameObject& o = engine::ui::make_text(phone.world(), *panel, "Late", {}, "scene text");
    late = o.get_component<Text>();
    localise<TextLanguage>(o, kPlay);
    panel->set_active(false);
  });
  phone.frame();
  EXPECT_EQ(late->text(), "scene text");
  panel->set_active(true);
  EXPECT_EQ(late->text(), "Грати");
  // Made outside a build, the component exists before its texts: the label keeps its own.
  GameObject& bare = engine::ui::make_text(phone.world(), *phone->find("Canvas"), "Bare", {}, "scene text");
  bare.add_component<TextLanguage>();
  EXPECT_EQ(bare.get_component<Text>()->text(), "scene text");
}

TEST(Localisation, UnknownCodeLeavesTextsSizesAndVariantsAsTheyWere) {
  test::Phone phone;
  Labels labels(phone);
  Filtringbutton* filter = nullptr;
  GameObject* variant[4] = {};
  phone->build([&] {
    GameObject& host = phone->create_object("Drop");
    const char* names[] = {"DropRu", "DropEu", "DropPor", "DropUkr"};
    // The variants are in the same order as the language codes, so index 2 is the Portuguese one.
    for (int i = 0; i < 4; ++i) variant[i] = &phone->create_object(names[i], &host);
    filter = &host.add_component<Filtringbutton>();
    filter->dropRu = variant[0]->ref();
    filter->dropEu = variant[1]->ref();
    filter->dropPor = variant[2]->ref();
    filter->dropUkr = variant[3]->ref();
  });
  // Starts from a language other than the default. After an unknown code, "left as it was" can
  // then be told apart from "fell back to Russian".
  keys::set(phone.prefs(), keys::kLanguage, "Por");
  phone.frame();
  EXPECT_EQ(std::vector<bool>({variant[0]->active_self(), variant[1]->active_self(), variant[2]->active_self(),
                               variant[3]->active_self()}),
            std::vector<bool>({false, false, true, false}));
  for (const char* bad : {"De", "eng", "ru"}) {  // case matters
    keys::set(phone.prefs(), keys::kLanguage, bad);
    phone.frames(3);
    // The filter takes over the unknown code as its current language even though it switches no
    // variant for it.
    EXPECT_EQ(filter->language, bad);
    for (auto& r : labels.rows) {
      EXPECT_EQ(r.text->text(), std::string(r.cls) + " por") << bad;
      EXPECT_EQ(r.text->font_size, r.ru_size);
    }
    EXPECT_TRUE(variant[2]->active_self());
    EXPECT_FALSE(variant[0]->active_self() || variant[1]->active_self() || variant[3]->active_self());
  }
  // A known code still works after the unknown ones, so they leave nothing stuck.
  keys::set(phone.prefs(), keys::kLanguage, "Eng");
  phone.frame();
  EXPECT_TRUE(variant[1]->active_self());
  EXPECT_FALSE(variant[2]->active_self());
}

TEST(Localisation, WrongLabelKindIsLoggedAndNothingBreaks) {
  test::Phone phone;
  phone->build([&] {
    GameObject& canvas = engine::ui::make_canvas(phone.world(), "Canvas");
    GameObject& o = engine::ui::make_text(phone.world(), canvas, "Title", {}, "x", TextKind::Plain);
    // The label was made as plain text, so the component finds nothing to write to. It has to log
    // that and leave the "x" alone.
    localise<TextLanguage2>(o, kPlay);  // wants a rich label
  });
  phone.frames(2);
  EXPECT_TRUE(phone.log().contains("TextLanguage2 on Title: no rich text label"));
  EXPECT_EQ(phone->find("Title")->get_component<Text>()->text(), "x");
}

// A small scene with the splash brush, the language window and one label outside the window. The
// brush is built first because the window takes a pointer to it. The title shows whether a choice
// reaches labels that know nothing of the window.
struct Menu {
  test::Phone& phone;
  LanguageWindow window;
  engine::anim::Animator* brush = nullptr;
  explicit Menu(test::Phone& p) : phone(p) {
    phone->build([&] {
      GameObject& canvas = engine::ui::make_canvas(phone.world(), "Canvas");
      brush = &build_splash_brush(phone.world(), canvas);
      window = build_language_window(phone.world(), canvas, brush);
      GameObject& title = engine::ui::make_text(phone.world(), canvas, "Title", {{0.5f, 0.1f}, {400, 60}, {0, 0}}, "");
      localise<TextLanguage>(title, kPlay);
    });
  }
  // Taps the middle of the named element, so the press goes through the phone's input and not
  // straight to a handler. A failed ASSERT_TRUE leaves only this function; the calling test goes
  // on.
  void press(const std::string& name) {
    engine::Vec2 p;
    ASSERT_TRUE(engine::ui::element_center(phone.world(), name, p)) << name;
    phone.tap(p);
  }
};

TEST(LanguageWindow, OpensOneSecondAfterAFirstStartAndNeverAfterItWasClosed) {
  test::TempDir dir;
  test::PhoneOptions opts;
  opts.prefs_path = dir.file("prefs.bin");
  {
    test::Phone phone(opts);
    Menu menu(phone);
    phone.run(0.95);
    EXPECT_EQ(menu.window.window_animator->current_state(), "Hidden");
    phone.run(0.1);
    EXPECT_EQ(menu.window.window_animator->current_state(), "Modal Window In");
    EXPECT_EQ(menu.brush->current_state(), "Transition Out");
    EXPECT_EQ(phone->find("Title")->get_component<Text>()->text(), "Играть");

    // A language button stores its code; every label follows on the next frame.
    menu.press("LanguageEng");
    EXPECT_EQ(keys::get(phone.prefs(), keys::kLanguage), "Eng");
    EXPECT_EQ(phone->find("Title")->get_component<Text>()->text(), "Play");
    menu.press("LanguageUkr");
    EXPECT_EQ(phone->find("Title")->get_component<Text>()->text(), "Грати");
    EXPECT_EQ(phone->find("LanguageClose Text")->get_component<Text>()->text(), "Закрити");

    EXPECT_FALSE(keys::has(phone.prefs(), keys::kChooseLanguage));
    menu.press("LanguageClose");
    EXPECT_EQ(menu.window.window_animator->current_state(), "Modal Window Out");
    EXPECT_EQ(menu.brush->current_state(), "Transition In");
    EXPECT_TRUE(keys::has(phone.prefs(), keys::kChooseLanguage));
  }
  {
    test::Phone phone(opts);  // the next start, same device
    Menu menu(phone);
    phone.run(3.0);
    EXPECT_EQ(menu.window.window_animator->played_states(), std::vector<std::string>{"Hidden"});
    EXPECT_EQ(menu.brush->played_states(), std::vector<std::string>{"Clear"});
    EXPECT_EQ(phone->find("Title")->get_component<Text>()->text(), "Грати");
  }
}

// The window's clips fade it in and out; closing it by a tap lets the button under it take
// the next tap, and the veil behind it clears.
TEST(LanguageWindow, ClosingByATapHandsTheScreenBackToTheButtonUnderIt) {
  test::Phone phone;
  engine::ui::Button* under = nullptr;
  phone->build([&] {
    GameObject& canvas = engine::ui::make_canvas(phone.world(), "Menu");
    under = engine::ui::make_button(phone.world(), canvas, "Under", {{0.5f, 0.5f}, {300, 80}, {0, 0}}, "Play")
                .get_component<engine::ui::Button>();
  });
  Menu menu(phone);
  auto* group = menu.window.window->get_component<engine::ui::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  engine::Vec2 centre = engine::ui::center_of(under->game_object());
  phone.tap(centre);
  EXPECT_EQ(under->clicks(), 1);  // the hidden window lets taps through
  phone.run(1.1);
  phone.run(0.5);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_GT(menu.brush->game_object().get_component<engine::ui::Image>()->color.a, 0.5f);
  phone.tap(centre);
  EXPECT_EQ(under->clicks(), 1);  // the open window takes it
  menu.press("LanguageClose");
  phone.tap(centre);
  EXPECT_EQ(under->clicks(), 2);  // at once, while the window still fades
  phone.run(0.6);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FLOAT_EQ(menu.brush->game_object().get_component<engine::ui::Image>()->color.a, 0.0f);
}

TEST(LanguageWindow, MissingBrushWithSplashEnabledIsLoggedAndTheWindowStillWorks) {
  test::Phone phone;
  Menu menu(phone);
  // Taken away before the first frame, so the opening already has to cope without it.
  menu.window.chooser->brushAnimator.reset();
  phone.run(1.1);
  EXPECT_EQ(menu.window.window_animator->current_state(), "Modal Window In");
  EXPECT_TRUE(phone.log().contains("chooselanguage on LanguageWindow: brushAnimator is not set"));
  // Without the splash nothing is asked of the brush.
  menu.window.chooser->enableSplash = false;
  // The opening has already logged this very message, so the captured lines must go before its
  // absence can mean anything.
  phone.log().clear_captured();
  menu.window.chooser->ModalWindowOut();
  EXPECT_FALSE(phone.log().contains("chooselanguage on LanguageWindow: brushAnimator is not set"));
  EXPECT_TRUE(keys::has(phone.prefs(), keys::kChooseLanguage));
}

struct BackCounter : engine::Component {
  int backs = 0;
  void Back() { ++backs; }
  static void declare_methods(engine::MethodTable& t) { t.add("Back", &BackCounter::Back); }
};

// Escape closes the open window as its close button does; while it is hidden, Escape is
// the screen's under it.
TEST(LanguageWindow, EscapeClosesTheOpenWindowAndAHiddenOneLeavesItToTheScreenUnder) {
  test::Phone phone;
  BackCounter* under = nullptr;
  phone->build([&] {
    GameObject& screen = phone->create_object("Screen");
    under = &screen.add_component<BackCounter>();
    screen.add_component<BackKey>().on_back.add_call(*under, "Back");
  });
  Menu menu(phone);
  phone.frames(2);
  phone.press_key("escape");
  EXPECT_EQ(under->backs, 1);
  EXPECT_EQ(menu.window.window_animator->current_state(), "Hidden");

  phone.run(1.1);
  ASSERT_EQ(menu.window.window_animator->current_state(), "Modal Window In");
  phone.press_key("escape");
  EXPECT_EQ(menu.window.window_animator->current_state(), "Modal Window Out");
  EXPECT_EQ(menu.brush->current_state(), "Transition In");
  EXPECT_TRUE(keys::has(phone.prefs(), keys::kChooseLanguage));
  EXPECT_EQ(under->backs, 1);

  phone.frames(2);
  phone.press_key("escape");
  EXPECT_EQ(under->backs, 2);
  EXPECT_EQ(menu.window.window_animator->played_states().back(), "Modal Window Out");
}

}  // namespace
