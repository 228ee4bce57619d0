#include "support/phone.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

namespace hw::test {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("hushwood-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    // False when the name is already taken, so a clash just draws another random number.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  // After 100 failed tries the shared temp folder stands in, which the destructor must never
  // delete.
  path_ = base;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path_ != std::filesystem::temp_directory_path()) std::filesystem::remove_all(path_, ec);
}

Phone::Phone(PhoneOptions options) : options_(std::move(options)) {
  engine::WorldSettings ws;
  ws.name = options_.name;
  if (!options_.prefs_path.empty()) {
    prefs_path_ = options_.prefs_path;
  } else if (options_.persistent_prefs) {
    dir_ = std::make_unique<TempDir>();
    prefs_path_ = dir_->file("prefs.bin");
  }
  ws.prefs_path = prefs_path_;
  world_ = std::make_unique<engine::World>(ws);
  world_->log().set_capture(true);
  if (!std::getenv("HW_TEST_LOG")) world_->log().set_sink([](const LogLine&) {});
}

Phone::~Phone() {
  // The world goes first, so its prefs file's folder outlives it.
  world_.reset();
  dir_.reset();
}

void Phone::touch_down(engine::Vec2 p, int f) { input().feed_touch(f, engine::TouchPhase::Began, p); }
void Phone::touch_move(engine::Vec2 p, int f) { input().feed_touch(f, engine::TouchPhase::Moved, p); }
void Phone::touch_up(engine::Vec2 p, int f) { input().feed_touch(f, engine::TouchPhase::Ended, p); }

void Phone::tap(engine::Vec2 p, int f) {
  touch_down(p, f);
  // Without this step, down and up would land in the same frame.
  frame();
  touch_up(p, f);
  frame();
}

void Phone::click(engine::Vec2 p, int button) {
  input().feed_mouse_position(p);
  input().feed_mouse_button(button, true);
  frame();
  input().feed_mouse_button(button, false);
  frame();
}

void Phone::press_key(const std::string& name) {
  input().feed_key(name, true);
  frame();
  input().feed_key(name, false);
  frame();
}

void Phone::hold_key(const std::string& name, bool down) { input().feed_key(name, down); }

}  // namespace hw::test
