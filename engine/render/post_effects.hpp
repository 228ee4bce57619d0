#pragma once
// Post-effects: a full-screen pass after a camera's scene (vignette, film grain, colour
// grading). Two parts, as the settings screens expect:
//   - PostProcessLayer, on the camera's object: the switch. Its enabled flag decides
//     whether that camera gets the pass at all.
//   - PostProcessVolume, on any object (the scene's "post-effects object"): the look.
//     The first enabled volume on an active object is used; with none, the pass is off.
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace hw::engine {

class Camera;
class World;

struct PostEffectSettings {
  float vignette = 0.35f;                 // 0 none .. 1 dark corners
  float grain = 0.08f;                    // 0 none .. 1 heavy noise
  float saturation = 0.85f;               // 1 unchanged, 0 grey
  float contrast = 1.1f;                  // 1 unchanged
  Vec3 color_filter{0.95f, 1.0f, 1.05f};  // multiplies the graded colour
  float exposure = 1.0f;
};

class PostProcessLayer : public Component {};

class PostProcessVolume : public Component {
 public:
  PostEffectSettings settings;
};

// A camera's own look, on the camera's object: while enabled it wins over the scene's
// volume and over the player's post-effects switch (a device's view, such as night vision,
// is not a matter of taste).
class PostProcessOverride : public Component {
 public:
  PostEffectSettings settings;
};

// The pass `camera` draws this frame, or none: an enabled override on its object; else
// its object carries an enabled PostProcessLayer and an enabled volume is active.
std::optional<PostEffectSettings> post_effects_for(World& world, const Camera& camera);

}  // namespace hw::engine
