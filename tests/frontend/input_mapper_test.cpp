// SDL events are plain structs, so the mapping is tested without a display.
#include "frontend/input_mapper.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.hpp"

namespace hw::frontend {
namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

// Pairs the mapper with the input model it feeds. The helpers build zeroed SDL events and send
// them through handle(); a test then calls input.sample() to make them visible as one frame's
// state, so several events sent before one sample belong to the same frame.
struct Mapper {
  InputMapper mapper;
  Input input;
  Mapper() {
    input.simulate_touch_with_mouse = true;
    mapper.set_sizes(640, 360, 1280, 720);  // a high-density screen: 2 pixels per point
  }
  WindowAction send(SDL_Event e) { return mapper.handle(e, input); }
  // The returned WindowAction is dropped here, so tests about window actions call send()
  // themselves.
  void key(SDL_Keycode code, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    send(e);
  }
  // The position is in window points from the top-left corner, as SDL reports it, not in drawable
  // pixels.
  void button(Uint8 b, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    send(e);
  }
  // Coordinates are fractions of the window from 0 to 1, with y growing downwards. The fixed
  // touchId of 1 keeps these events apart from those SDL makes out of the mouse.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    send(e);
  }
};

TEST(InputMapper, KeyNamesAreTheEnginesLowerCaseNames) {
  struct Case {
    SDL_Keycode code;
    const char* name;
  };
  for (Case c :
       {Case{SDLK_w, "w"}, Case{SDLK_SPACE, "space"}, Case{SDLK_LSHIFT, "left shift"}, Case{SDLK_ESCAPE, "escape"},
        Case{SDLK_RETURN, "return"}, Case{SDLK_KP_5, "[5]"}, Case{SDLK_KP_ENTER, "enter"}, Case{SDLK_UP, "up"},
        Case{SDLK_BACKSPACE, "backspace"}, Case{SDLK_LCTRL, "left ctrl"}, Case{SDLK_F1, "f1"}, Case{SDLK_1, "1"}})
    EXPECT_EQ(key_name(c.code), c.name);
}

TEST(InputMapper, KeysReachTheInputModelAndRepeatsAreIgnored) {
  Mapper m;
  m.key(SDLK_LSHIFT, true);
  SDL_Event repeat{};
  repeat.type = SDL_KEYUP;  // a stray repeat-flagged release must not lift the key
  repeat.key.keysym.sym = SDLK_LSHIFT;
  repeat.key.repeat = 1;
  m.send(repeat);
  m.input.sample();
  EXPECT_TRUE(m.input.key_down("left shift"));
  m.key(SDLK_LSHIFT, false);
  // The release shows as key_up in this sample while key is already false.
  m.input.sample();
  EXPECT_TRUE(m.input.key_up("left shift"));
  EXPECT_FALSE(m.input.key("left shift"));
}

TEST(InputMapper, FullscreenToggleAndQuitAreWindowActions) {
  Mapper m;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  EXPECT_EQ(m.send(e), WindowAction::ToggleFullscreen);
  // The event is reused and still a key press; only the key and modifier change, so this covers
  // Alt+Return.
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  EXPECT_EQ(m.send(e), WindowAction::ToggleFullscreen);
  SDL_Event q{};
  q.type = SDL_QUIT;
  EXPECT_EQ(m.send(q), WindowAction::Quit);
}

// The left button is the pointer, the first finger and "Fire1"; the right one "Fire2".
// SDL's top-left points become bottom-left drawable pixels.
TEST(InputMapper, MouseIsPointerFirstFingerAndFireButtons) {
  Mapper m;
  m.button(SDL_BUTTON_LEFT, true, 100, 60);
  m.button(SDL_BUTTON_RIGHT, true, 100, 60);
  m.input.sample();
  // Two pixels per point turn (100, 60) into (200, 120), and flipping y against the height of 720
  // gives 600.
  EXPECT_EQ(m.input.mouse_position(), Vec2(200, 720 - 120));
  EXPECT_TRUE(m.input.mouse_button_down(0));
  EXPECT_TRUE(m.input.button_down("Fire1"));
  EXPECT_TRUE(m.input.button_down("Fire2"));
  ASSERT_EQ(m.input.touch_count(), 1);
  EXPECT_EQ(m.input.touch(0).finger_id, 0);
  EXPECT_EQ(m.input.touch(0).phase, TouchPhase::Began);
  m.button(SDL_BUTTON_RIGHT, false, 100, 60);
  // The left button was never released, so Fire1 stays held over this sample while Fire2 reports
  // its release.
  m.input.sample();
  EXPECT_TRUE(m.input.button_up("Fire2"));
  EXPECT_TRUE(m.input.button("Fire1"));
}

TEST(InputMapper, MotionFeedsMouseAxesAndTheWheelTheScrollAxis) {
  Mapper m;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  e.motion.y = 10;
  e.motion.xrel = 30;
  e.motion.yrel = -20;  // up on the screen
  m.send(e);
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = 2;
  m.send(w);
  m.input.sample();
  EXPECT_FLOAT_EQ(m.input.axis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(m.input.axis("Mouse Y"), 2.0f);
  EXPECT_FLOAT_EQ(m.input.axis("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(m.input.mouse_motion(), Vec2(30, 20));  // whole pixels, for look code
  m.input.sample();
  EXPECT_FLOAT_EQ(m.input.axis("Mouse X"), 0.0f);  // a delta lasts one frame
  EXPECT_EQ(m.input.mouse_motion(), Vec2(0, 0));
}

// W/A/S/D and the arrows are the movement axes; a virtual axis (the on-screen stick) wins
// over them in axis(), and key_axis() reads the keys whatever the stick says.
TEST(InputMapper, MovementKeysDriveTheHorizontalAndVerticalAxes) {
  struct Case {
    std::vector<SDL_Keycode> held;
    float h, v;
  };
  for (const Case& c : {Case{{SDLK_w}, 0, 1}, Case{{SDLK_s}, 0, -1}, Case{{SDLK_a}, -1, 0}, Case{{SDLK_d}, 1, 0},
                        Case{{SDLK_UP, SDLK_RIGHT}, 1, 1}, Case{{SDLK_DOWN, SDLK_LEFT}, -1, -1},
                        Case{{SDLK_a, SDLK_d}, 0, 0}, Case{{SDLK_w, SDLK_LSHIFT}, 0, 1}}) {
    Mapper m;
    for (SDL_Keycode k : c.held) m.key(k, true);
    m.input.sample();
    EXPECT_FLOAT_EQ(m.input.axis("Horizontal"), c.h) << key_name(c.held[0]);
    EXPECT_FLOAT_EQ(m.input.axis("Vertical"), c.v) << key_name(c.held[0]);
    m.input.set_virtual_axis("Horizontal", 0.25f);
    EXPECT_FLOAT_EQ(m.input.axis("Horizontal"), 0.25f);
    EXPECT_FLOAT_EQ(m.input.key_axis("Horizontal"), c.h);
    for (SDL_Keycode k : c.held) m.key(k, false);
    m.input.sample();
    EXPECT_FLOAT_EQ(m.input.key_axis("Vertical"), 0.0f);
  }
}

// A click whose press and release SDL delivers in one frame still lands as a touch first.
TEST(InputMapper, AClickInsideOneFrameIsPressThenRelease) {
  Mapper m;
  m.button(SDL_BUTTON_LEFT, true, 100, 50);
  m.button(SDL_BUTTON_LEFT, false, 100, 50);
  m.input.sample();
  ASSERT_EQ(m.input.touch_count(), 1);
  EXPECT_EQ(m.input.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(m.input.touch(0).position, Vec2(200, 620));
  EXPECT_TRUE(m.input.mouse_button_down(0));
  m.input.sample();
  ASSERT_EQ(m.input.touch_count(), 1);
  EXPECT_EQ(m.input.touch(0).phase, TouchPhase::Ended);
  m.input.sample();
  EXPECT_EQ(m.input.touch_count(), 0);
}

TEST(InputMapper, EventsSynthesisedFromTheOtherDeviceAreIgnored) {
  Mapper m;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  // SDL can report one press as both a mouse and a touch event and marks the synthetic one with
  // this id. Handling both would count the press twice.
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  m.send(e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = SDL_MOUSE_TOUCHID;
  m.send(f);
  m.input.sample();
  EXPECT_EQ(m.input.touch_count(), 0);
  EXPECT_FALSE(m.input.mouse_button(0));
}

// Fingers get the lowest free small id; the mouse keeps 0 while its button is down.
TEST(InputMapper, TouchesGetSmallFingerIdsInScreenPixels) {
  Mapper m;
  m.finger(SDL_FINGERDOWN, 7001, 0.25f, 0.5f);
  m.finger(SDL_FINGERDOWN, 7002, 0.75f, 0.25f);
  m.input.sample();
  ASSERT_EQ(m.input.touch_count(), 2);
  const auto* a = m.input.touch_by_finger(0);
  const auto* b = m.input.touch_by_finger(1);
  ASSERT_TRUE(a && b);
  // x is 0.25 * 1280 = 320 and y is (1 - 0.5) * 720 = 360. The second finger lands at 0.75 * 1280
  // = 960 and (1 - 0.25) * 720 = 540.
  EXPECT_EQ(a->position, Vec2(320, 360));
  EXPECT_EQ(b->position, Vec2(960, 540));
  m.finger(SDL_FINGERUP, 7001, 0.25f, 0.5f);
  // The first sample carries the lift and the second passes a frame without it, before finger 0
  // goes to the mouse.
  m.input.sample();
  m.input.sample();
  m.button(SDL_BUTTON_LEFT, true, 1, 1);  // the mouse takes finger 0 now
  m.finger(SDL_FINGERDOWN, 7003, 0.5f, 0.5f);
  m.input.sample();
  // The mouse holds 0 and finger 7002 still holds 1, so the lowest free id is 2.
  EXPECT_TRUE(m.input.touch_by_finger(2));
}

}  // namespace
}  // namespace hw::frontend
