#pragma once
// A headless "phone": one world stepped with a fixed frame time, with helpers to run for
// a while, tap the screen and press keys. Log lines are captured for assertions.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.hpp"

namespace hw::test {

// A fresh folder under the system temp dir, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct PhoneOptions {
  std::string name = "phone";
  float frame_time_s = 1.0f / 60.0f;
  // Persist preferences to a file in a temp folder (else memory only).
  bool persistent_prefs = false;
  std::string prefs_path;  // overrides the temp file when set
};

class Phone {
 public:
  explicit Phone(PhoneOptions options = {});
  ~Phone();

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }
  Logger& log() { return world_->log(); }
  engine::PrefsStore& prefs() { return world_->prefs(); }
  engine::Input& input() { return world_->input(); }
  float frame_time() const { return options_.frame_time_s; }

  void frame() { world_->step(options_.frame_time_s); }
  void frames(int n) { world_->run_frames(n, options_.frame_time_s); }
  void run(double seconds) { world_->run_for(seconds, options_.frame_time_s); }

  // A finger lands at a screen point (origin bottom-left) this frame and lifts the next.
  void tap(engine::Vec2 point, int finger_id = 0);
  void touch_down(engine::Vec2 point, int finger_id = 0);
  void touch_move(engine::Vec2 point, int finger_id = 0);
  void touch_up(engine::Vec2 point, int finger_id = 0);
  // The mouse clicks at a point: button down one frame, up the next.
  void click(engine::Vec2 point, int button = 0);
  // A key goes down this frame and up the next.
  void press_key(const std::string& name);
  void hold_key(const std::string& name, bool down);

  const std::string& prefs_path() const { return prefs_path_; }

 private:
  PhoneOptions options_;
  std::unique_ptr<TempDir> dir_;
  std::string prefs_path_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace hw::test
