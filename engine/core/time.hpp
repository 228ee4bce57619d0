#pragma once
// The world's clock. Time is passed in by whoever steps the world (the app's real clock,
// or a test's fixed frame time); nothing here reads a wall clock.
#include <cstdint>

namespace hw::engine {

class Time {
 public:
  // Engine time: scaled time at the start of the current frame, in seconds.
  double time() const { return in_fixed_step_ ? fixed_time_ : time_; }
  // Frame time; inside a physics step it reads the fixed step.
  float delta_time() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
  float fixed_delta_time() const { return fixed_delta_time_; }
  double fixed_time() const { return fixed_time_; }
  double unscaled_time() const { return unscaled_time_; }
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  // Real seconds since the world was made, also during pauses (time scale 0).
  double time_since_start() const { return unscaled_time_; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  std::uint64_t frame_count() const { return frame_count_; }
  bool in_fixed_step() const { return in_fixed_step_; }

  // Frames longer than this are clamped, so a stall does not run a burst of physics steps.
  float maximum_delta_time_s = 1.0f / 3.0f;

 private:
  friend class World;
  double time_ = 0;
  float delta_time_ = 0;
  float fixed_delta_time_ = 0.02f;
  double fixed_time_ = 0;
  double unscaled_time_ = 0;
  float unscaled_delta_time_ = 0;
  float time_scale_ = 1;
  double fixed_accumulator_ = 0;
  std::uint64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace hw::engine
