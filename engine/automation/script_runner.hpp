#pragma once
// Runs an automation script against one world, a few commands per frame: the app calls
// advance() before each world step. Commands that need time to pass (wait, frames, until,
// and the press-and-release of tap, click and key press) hold the script for as many
// frames as they need; everything else runs at once. Each command prints one result line
// starting with "> " (`log` prints one line per log line); a failing command prints
// "error: ..." in its line and the script carries on.
//
// The runner turns on the world's log capture; `log` hands out the lines captured since
// the previous `log` (or since the script started).
#include <functional>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "engine/automation/script.hpp"
#include "engine/ui/tap_targets.hpp"

namespace hw::engine {
class World;
}

namespace hw::engine::automation {

class ScriptRunner {
 public:
  explicit ScriptRunner(std::vector<Command> commands);

  // Where result lines go (each with its "> " prefix, no newline).
  std::function<void(const std::string&)> output;
  // Writes a picture of the window; empty when there is none (headless).
  std::function<hw::Expected<void, std::string>(const std::string& path)> screenshot;
  // Measures captions for `elements` with the drawn font; empty: an estimate (headless).
  ui::TextMeasure measure_text;

  // Runs due commands; call before each world step.
  void advance(World& world);
  bool finished() const { return next_ >= commands_.size() && pending_.empty() && !waiting(); }
  int errors() const { return errors_; }

 private:
  struct Pending {
    int frames_left;
    std::function<void(World&)> then;
  };
  bool waiting() const { return wait_frames_ > 0 || wait_until_s_ >= 0 || until_; }
  void run(World& world, const Command& c);
  void say(const Command& c, const std::string& result);
  void fail(const Command& c, const std::string& why);
  // Finger 0 down at `p` now, up two frames later; the script waits until then.
  void tap_at(World& world, float x, float y);

  std::vector<Command> commands_;
  std::size_t next_ = 0;
  int wait_frames_ = 0;
  double wait_until_s_ = -1;
  // `until`: the condition, checked each frame until it holds or its deadline passes.
  std::function<bool(World&)> until_;
  double until_deadline_s_ = 0;
  Command until_command_;
  std::vector<Pending> pending_;
  int errors_ = 0;
  bool capture_started_ = false;
  std::size_t log_seen_ = 0;
};

}  // namespace hw::engine::automation
