#pragma once
// The scene-wide look of one world: fog and ambient light. A scene builder sets it; it is
// per world (World::shared<RenderSettings>()), so two phones in one test each have their
// own, and a scene switch keeps what the new builder does not change.
#include "engine/core/math.hpp"

namespace hw::engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  bool fog = false;
  FogMode fog_mode = FogMode::ExponentialSquared;
  Vec3 fog_color{0.5f, 0.5f, 0.5f};
  float fog_density = 0.01f;        // exponential modes, per metre
  float fog_start_distance = 0.0f;  // linear mode, metres from the camera
  float fog_end_distance = 300.0f;
  Vec3 ambient_light{0.2f, 0.2f, 0.22f};
  Vec3 background_color{0.05f, 0.05f, 0.07f};  // what a camera clears to
  // A view darker on average than this (linear luminance) is brightened towards it, by at
  // most auto_exposure_max times, the way eyes adapt at night: a dark scene stays dark
  // but its shapes read. 0 turns it off; lighter views are never touched.
  float auto_exposure_target = 0.03f;
  float auto_exposure_max = 4.0f;
  // The scene's grade, applied whether or not the post-effects switch is on: the colour
  // multiplies the view, saturation 1 leaves colours alone, 0 makes them grey.
  Vec3 grade_filter{1, 1, 1};
  float grade_saturation = 1.0f;
  // Dark edges closing in, 0 none .. 1 a narrow tunnel (the match tightens it in a chase).
  float vignette = 0.0f;

  // How much of a surface's colour survives at `distance` metres (1 near, 0 all fog).
  float fog_factor(float distance) const;
};

}  // namespace hw::engine
