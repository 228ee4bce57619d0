#pragma once
// An operation that completes over several frames (scene loads, web requests, bundle
// downloads). Progress runs from 0 to 1; routines can wait for it (wait_for).
#include <functional>
#include <memory>
#include <string>

namespace hw::engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  // When false, a scene load stops at 0.9 and waits to be allowed to switch.
  bool allow_scene_activation = true;
  const std::string& error() const { return error_; }

  void set_progress(float p) { progress_ = p; }
  void finish(std::string error = {}) {
    error_ = std::move(error);
    progress_ = 1.0f;
    done_ = true;
  }

 private:
  float progress_ = 0.0f;
  bool done_ = false;
  std::string error_;
};

}  // namespace hw::engine
