#include "engine/automation/script_runner.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/gui/gui.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "support/phone.hpp"

namespace hw::engine {

// A component with named methods, as game classes declare them.
class Launcher : public Component {
 public:
  // These strings are what a script's call command has to match. Nope is not among them, so the
  // call to it further down ends as an error.
  static void declare_methods(MethodTable& t) {
    t.add("Button2", &Launcher::Button2);
    t.add("SetName", &Launcher::SetName);
    t.add("Mix", &Launcher::Mix);
  }
  void Button2() { ++presses; }
  void SetName(std::string n) { name = std::move(n); }
  // Takes one argument of each kind, so a script's 3, 2.5 and abc each need a different
  // conversion. std::to_string prints six decimals, which turns 2.5 into 2.500000 in the expected
  // text.
  void Mix(int i, float f, std::string s) { mixed = std::to_string(i) + "/" + std::to_string(f) + "/" + s; }
  int presses = 0;
  std::string name, mixed;
};

namespace automation {
namespace {

// A parse error is recorded as a test failure but does not stop the test, so an empty list is
// returned instead of reading a result that holds no commands.
std::vector<Command> parse(std::string_view text) {
  auto r = parse_script(text);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? *r : std::vector<Command>{};
}

struct Runner {
  test::Phone phone;
  std::vector<std::string> out;
  int frames = 0;
  // Steps the world until the script is done (or a frame cap), like the app's loop.
  int go(std::string_view script, int cap = 2000) {
    ScriptRunner runner(parse(script));
    runner.output = [this](const std::string& l) { out.push_back(l); };
    // frames is not reset here, so the cap covers all go calls made on the same Runner. A quit
    // request also ends the loop, which is why commands after quit leave no output.
    while (!runner.finished() && frames < cap && !phone->app().quit_requested()) {
      runner.advance(phone.world());
      // Checked again before stepping, so a script that has just completed its last command does
      // not cost one more frame.
      if (runner.finished()) break;
      phone.frame();
      ++frames;
    }
    return runner.errors();
  }
};

TEST(Script, ParseRejectsUnknownCommandsAndBadArgumentsByLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c :
       {Case{"wait 1\nclik Start", "line 2: unknown command \"clik\""}, Case{"frames 2.5", "whole number"},
        Case{"tap 10", "takes 2"}, Case{"key w sideways", "down, up or press"},
        Case{"prefs set K int x", "whole number"}, Case{"prefs set K bool 1", "int, float or string"},
        Case{"prefs drop K", "get or set"}, Case{"wait -1", "not negative"}, Case{"scene 1 2", "takes 0 to 1"},
        Case{"until 5 weather Rain", "scene or an object"}, Case{"until soon scene Match", "number of seconds"},
        Case{"drag 1 2 3 4 0", "1 or more"}, Case{"drag 1 2 3 4", "takes 5"},
        Case{"until 5 text Board", "a name and a text"}, Case{"until 5 object A B", "takes one name"},
        Case{"until 5 count Avatar 0", "1 or more"}}) {
    auto r = parse_script(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().find(c.says), std::string::npos) << r.error();
  }
}

TEST(Script, ParseKeepsQuotedWordsCommentsAndFreeText) {
  auto cmds = parse(
      "# a comment\n\n  click \"Create Room\"  # trailing\ntype RoomName  hello   world \n"
      "prefs set Nick string Ivan Petrov\ncall Launcher SetName \"42\"\n");
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].args, std::vector<std::string>{"Create Room"});
  EXPECT_EQ(cmds[0].line, 3);
  EXPECT_EQ(cmds[1].rest, "hello   world");
  EXPECT_EQ(cmds[2].rest, "Ivan Petrov");
  EXPECT_TRUE(cmds[3].quoted[2]);
  EXPECT_FALSE(cmds[3].quoted[1]);
}

TEST(Script, WaitAndFramesHoldTheScriptForTheirTime) {
  Runner r;
  EXPECT_EQ(r.go("frames 5\nwait 1\n"), 0);
  // 5 frames, then one second of 1/60 s frames.
  EXPECT_NEAR(r.frames, 5 + 60, 1);
  EXPECT_EQ(r.out[0], "> frames 5: ok");
}

TEST(Script, PrefsGetAndSetEveryType) {
  Runner r;
  r.go(
      "prefs set Coins int 150\nprefs set Sens float 0.5\nprefs set Language string Eng\n"
      "prefs get Coins\nprefs get Sens\nprefs get Language\nprefs get Missing\n");
  EXPECT_EQ(r.phone.prefs().get_int("Coins"), 150);
  EXPECT_EQ(r.out[3], "> prefs get Coins: int 150");
  EXPECT_EQ(r.out[4], "> prefs get Sens: float 0.5");
  EXPECT_EQ(r.out[5], "> prefs get Language: string \"Eng\"");
  EXPECT_EQ(r.out[6], "> prefs get Missing: absent");
}

struct Menu : Runner {
  ui::Button* button = nullptr;
  ui::InputField* field = nullptr;
  Menu() {
    auto& canvas = phone->create_object("Canvas");
    canvas.add_component<ui::RectTransform>().set_stretch();
    canvas.add_component<ui::Canvas>();
    auto& b = phone->create_object("Start", &canvas);
    b.add_component<ui::RectTransform>().set_fixed({0.5f, 0.5f}, {200, 80});
    b.add_component<ui::Image>();
    button = &b.add_component<ui::Button>();
    // The caption is a child of the button, yet print Start is expected to show its text, so the
    // printed text may come from below the named object.
    auto& caption = phone->create_object("Caption", &b);
    caption.add_component<ui::RectTransform>().set_stretch();
    caption.add_component<ui::Text>().set_text("Start game");
    auto& f = phone->create_object("RoomName", &canvas);
    f.add_component<ui::RectTransform>().set_fixed({0.5f, 0.2f}, {300, 60});
    f.add_component<ui::Image>();
    field = &f.add_component<ui::InputField>();
  }
};

TEST(Script, ClickPressesAButtonThroughTheEventSystem) {
  Menu m;
  EXPECT_EQ(m.go("click Start\nclick Nowhere\n"), 1);
  EXPECT_EQ(m.button->clicks(), 1);
  EXPECT_EQ(m.out[0], "> click Start: ok");
  EXPECT_EQ(m.out[1], "> click Nowhere: error: no active interface element named \"Nowhere\"");
}

TEST(Script, ClickRefusesAnElementCoveredByAnother) {
  Menu m;
  // Created last under the same canvas and stretched over it, so it lies on top of the button. An
  // Image without any button behaviour is enough to block the click.
  auto& cover = m.phone->create_object("Curtain", m.phone->find("Canvas"));
  cover.add_component<ui::RectTransform>().set_stretch();
  cover.add_component<ui::Image>();
  EXPECT_EQ(m.go("click Start\n"), 1);
  EXPECT_EQ(m.button->clicks(), 0);
  EXPECT_NE(m.out[0].find("covered by \"Curtain\""), std::string::npos) << m.out[0];
}

TEST(Script, TypeFillsAnInputFieldAndPrintShowsIt) {
  Menu m;
  m.go("type RoomName 12345\nprint RoomName\nprint Start\n");
  EXPECT_EQ(m.field->text(), "12345");
  // rfind with position 0 tests for a prefix. The coordinates after it depend on the layout, so
  // they are left unchecked.
  EXPECT_EQ(m.out[1].rfind("> print RoomName: active=true position=", 0), 0u) << m.out[1];
  EXPECT_NE(m.out[1].find("text=\"12345\""), std::string::npos);
  EXPECT_NE(m.out[2].find("text=\"Start game\""), std::string::npos) << m.out[2];
}

TEST(Script, PrintSeesInactiveObjects) {
  Runner r;
  auto& o = r.phone->create_object("Hidden");
  o.transform().set_position({1, 2, 3});
  o.set_active(false);
  r.go("print Hidden\nprint Ghost\n");
  EXPECT_EQ(r.out[0], "> print Hidden: active=false position=(1.00, 2.00, 3.00) text=\"\"");
  EXPECT_EQ(r.out[1], "> print Ghost: error: no object named \"Ghost\"");
}

TEST(Script, FindAndCallUseTheClassNamesOfTheMethodRegistry) {
  Runner r;
  auto& off = r.phone->create_object("Off");
  off.add_component<Launcher>();
  off.set_active(false);
  auto& on = r.phone->create_object("Lobby");
  auto& launcher = on.add_component<Launcher>();
  int errors = r.go(
      "find Launcher\nfind Nothing\ncall Launcher Button2\ncall Launcher SetName \"7\"\n"
      "call Launcher Mix 3 2.5 abc\ncall Launcher Nope\ncall Missing Button2\n");
  EXPECT_EQ(r.out[0], "> find Launcher: Lobby");
  EXPECT_EQ(r.out[1], "> find Nothing: (none)");
  EXPECT_EQ(launcher.presses, 1);
  EXPECT_EQ(launcher.name, "7");  // quoted: a string even though it looks like a number
  EXPECT_EQ(launcher.mixed, "3/2.500000/abc");
  EXPECT_EQ(errors, 2);
  EXPECT_NE(r.out[5].find("error: Launcher.Nope could not be called"), std::string::npos);
  EXPECT_EQ(r.out[6], "> call Missing Button2: error: no active component of class \"Missing\"");
}

TEST(Script, KeyPressIsDownForOneFrame) {
  Runner r;
  int seen_down = 0;
  struct Watch : Component {
    int* seen = nullptr;
    // Adds one for each update that sees the key held. The script runs three more frames after the
    // press, so a key left down would push the count above 1.
    void update() override { *seen += world().input().key("e") ? 1 : 0; }
  };
  r.phone->create_object("watch").add_component<Watch>().seen = &seen_down;
  r.go("key e press\nframes 3\n");
  EXPECT_EQ(seen_down, 1);
}

// A drag is one finger: down at the start, moved in even steps, lifted at the end, and
// the script waits for it.
TEST(Script, DragMovesOneFingerInEvenStepsThenLifts) {
  Runner r;
  struct Watch : Component {
    std::vector<std::pair<TouchPhase, Vec2>>* seen = nullptr;
    void update() override {
      for (const Touch& t : world().input().touches()) seen->push_back({t.phase, t.position});
    }
  };
  std::vector<std::pair<TouchPhase, Vec2>> seen;
  r.phone->create_object("watch").add_component<Watch>().seen = &seen;
  r.go("drag 100 50 160 20 3\nframes 1\n");
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].first, TouchPhase::Began);
  EXPECT_EQ(seen[0].second, Vec2(100, 50));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(seen[i].first, TouchPhase::Moved);
    EXPECT_NEAR(seen[i].second.x, 100 + 20.0f * i, 1e-4f);
    EXPECT_NEAR(seen[i].second.y, 50 - 10.0f * i, 1e-4f);
  }
  EXPECT_EQ(seen[4].first, TouchPhase::Ended);
  EXPECT_EQ(r.out[0], "> drag 100 50 160 20 3: ok");
}

TEST(Script, SceneLogScreenshotAndQuit) {
  Runner r;
  r.phone->scenes().add(0, "MainMenu", [](World& w) { w.log().info(logcat::game, "Menu built"); });
  r.phone->scenes().load(0);
  r.phone.frame();
  int errors = r.go("scene\nlog\nlog\nscreenshot a.png\nquit\nwait 100\n");
  EXPECT_EQ(r.out[0], "> scene: 0 MainMenu");
  EXPECT_EQ(r.out[1], "> log: (none)");  // the build ran before the script started capturing
  EXPECT_EQ(r.out[3], "> screenshot a.png: error: no window to take a picture of (headless)");
  EXPECT_EQ(r.out[4], "> quit: ok");
  EXPECT_EQ(r.out.size(), 5u);  // nothing after quit
  EXPECT_TRUE(r.phone->app().quit_requested());
  EXPECT_EQ(errors, 1);
}

TEST(Script, SceneLoadsByNameOrIndexFromTheTableTheGameHandsOver) {
  Runner r;
  r.phone->scenes().add(SceneInfo{0, "Menu", "levels/menu.json"}, [](World& w) { w.create_object("menu"); });
  r.phone->scenes().add(SceneInfo{5, "Garage", "garage.json"}, [](World& w) { w.create_object("garage"); });
  int errors = r.go("scenes\nscene Garage\nscene\nscene 0\nscene\nscene 7\nscene Nowhere\n");
  ASSERT_EQ(r.out.size(), 7u);
  EXPECT_EQ(r.out[0], "> scenes: 0 Menu (levels/menu.json), 5 Garage (garage.json)");
  EXPECT_EQ(r.out[1], "> scene Garage: ok");
  EXPECT_EQ(r.out[2], "> scene: 5 Garage");
  EXPECT_EQ(r.out[3], "> scene 0: ok");
  EXPECT_EQ(r.out[4], "> scene: 0 Menu");
  EXPECT_EQ(r.out[5], "> scene 7: error: no scene \"7\" in the build (0 Menu, 5 Garage)");
  EXPECT_EQ(r.out[6], "> scene Nowhere: error: no scene \"Nowhere\" in the build (0 Menu, 5 Garage)");
  EXPECT_EQ(errors, 2);
}

TEST(Script, UntilGoesOnOnceTheSceneOrObjectIsThereAndFailsAtItsDeadline) {
  Runner r;
  r.phone->scenes().add(SceneInfo{0, "Menu", ""}, [](World& w) { w.create_object("menu"); });
  r.phone->scenes().add(SceneInfo{1, "Lobby", ""}, [](World& w) { w.create_object("CreateRoomButton"); });
  r.phone->scenes().load(0);
  r.phone.frame();
  struct LoadLater : Component {
    int frames = 0;
    void update() override {
      if (++frames == 30) world().scenes().load(1);
    }
  };
  r.phone->create_object("loader").add_component<LoadLater>();
  r.phone->dont_destroy_on_load(*r.phone->find("loader"));
  int errors = r.go("until 5 scene Lobby\nscene\nuntil 1 object CreateRoomButton\nuntil 0.5 object Nowhere\nscene\n");
  ASSERT_EQ(r.out.size(), 5u);
  EXPECT_EQ(r.out[0], "> until 5 scene Lobby: ok");
  EXPECT_EQ(r.out[1], "> scene: 1 Lobby");
  EXPECT_EQ(r.out[2], "> until 1 object CreateRoomButton: ok");
  EXPECT_EQ(r.out[3], "> until 0.5 object Nowhere: error: still not there after 0.5 s");
  EXPECT_EQ(r.out[4], "> scene: 1 Lobby");
  EXPECT_EQ(errors, 1);
  EXPECT_LT(r.frames, 31 + 40) << "the script went on as soon as the lobby was there";
}

// Another player's doing shows up later: a line in a text, a second avatar.
TEST(Script, UntilTextAndUntilCountWaitForALabelAndForEnoughCarriers) {
  Runner r;
  r.phone->create_object("first").add_component<Launcher>();
  auto& board = r.phone->create_object("Board");
  board.add_component<ui::Text>().set_text("1/4");
  struct Arrivals : Component {
    int frames = 0;
    void update() override {
      if (++frames == 20) world().find("Board")->get_component<ui::Text>()->set_text("Room: 2/4, good evening");
      if (frames == 40) world().create_object("second").add_component<Launcher>();
    }
  };
  r.phone->create_object("arrivals").add_component<Arrivals>();
  int errors = r.go(
      "until 5 text Board \"2/4, good\"\nframes 1\nuntil 5 count Launcher 2\nuntil 0.3 text Board 3/4\n"
      "until 0.3 count Launcher 3\n");
  ASSERT_EQ(r.out.size(), 5u);
  EXPECT_EQ(r.out[0], "> until 5 text Board \"2/4, good\": ok");
  EXPECT_EQ(r.out[2], "> until 5 count Launcher 2: ok");
  EXPECT_EQ(r.out[3], "> until 0.3 text Board 3/4: error: still not there after 0.3 s");
  EXPECT_EQ(r.out[4], "> until 0.3 count Launcher 3: error: still not there after 0.3 s");
  EXPECT_EQ(errors, 2);
  EXPECT_LT(r.frames, 41 + 2 * 30) << "each wait ended as soon as its condition held";
}

TEST(Script, LogHandsOutLinesSinceTheLastLog) {
  Runner r;
  struct Talker : Component {
    void update() override {
      if (world().time().frame_count() == 3) world().log().warning(logcat::net, "Joined Lobby");
    }
  };
  r.phone->create_object("t").add_component<Talker>();
  r.go("frames 5\nlog\nlog\n");
  ASSERT_EQ(r.out.size(), 3u);
  EXPECT_EQ(r.out[1], "> log: [warning] net: Joined Lobby");
  EXPECT_EQ(r.out[2], "> log: (none)");
}

// Draws two labels in every interface pass, as the workshop's screens do.
class Status : public Component {
 protected:
  void on_gui() override {
    auto& g = gui::of(world());
    g.label(Rect(10, 20, 190, 20), "Engine: Ready");
    g.box(Rect(0, 0, 50, 50));  // no text: not listed
    g.label(Rect(10, 40, 190, 20), "Car mass: 781 kg");
  }
};

TEST(Script, TextsListWhatTheImmediateModeInterfaceDrew) {
  Runner r;
  EXPECT_EQ(r.go("texts\n"), 0);
  ASSERT_EQ(r.out.size(), 1u);
  EXPECT_EQ(r.out[0], "> texts: (none)");
  gui::install(r.phone.world());
  r.phone->create_object("Status").add_component<Status>();
  r.out.clear();
  EXPECT_EQ(r.go("frames 1\ntexts\n"), 0);
  ASSERT_EQ(r.out.size(), 3u);
  int h = r.phone->app().screen_height;
  EXPECT_EQ(r.out[1], "> texts: \"Engine: Ready\" rect=10," + std::to_string(h - 40) + ",190,20");
  EXPECT_EQ(r.out[2], "> texts: \"Car mass: 781 kg\" rect=10," + std::to_string(h - 60) + ",190,20");
}

}  // namespace
}  // namespace automation
}  // namespace hw::engine
