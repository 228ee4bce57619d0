#pragma once
// One axis of a virtual camera's point-of-view aim stage: an angle in degrees that an
// input value turns at up to max_speed degrees per second.
//
// The axis either reads a named input axis by itself (input_axis_name set: the value is
// fetched from the world's input every step) or, with an empty name, uses input_value
// as code last wrote it. Code that drives an axis itself empties the name first.
#include <string>

namespace hw::engine {

class Input;

struct AimAxis {
  float value = 0.0f;           // degrees
  float max_speed = 300.0f;     // degrees per second at input 1
  std::string input_axis_name;  // empty: reads no input axis
  float input_value = 0.0f;     // the input of the coming step
  float min_value = -180.0f;
  float max_value = 180.0f;
  bool wrap = true;     // true: value wraps around the range; false: clamps
  bool invert = false;  // the input turns the value the other way

  // Reads the named input (when named) into input_value, then turns the value by
  // input_value * max_speed * dt and wraps or clamps it.
  void update(float dt_s, const Input& input);
  // Wraps or clamps a value into the range.
  float constrain(float v) const;
};

}  // namespace hw::engine
