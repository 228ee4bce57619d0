#pragma once
// The match's night, beyond its static settings:
//   LampFlicker   on a lamp's light: the bulb's brightness wavers, and now and then the
//                 lamp stutters or goes dark for a moment (seeded per lamp, so two lamps
//                 never beat in step)
//   ChaseDread    one per scene: while any monster of the level is chasing or killing,
//                 the view's vignette closes in; it opens again slowly once it gives up
// Both only change how the scene looks; nothing of the game's state reads them.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::game {
class monster;
}

namespace hw::engine {
class World;
}

namespace hw::game::scenes {

// A moonlit night on `world`: ambient and fog in blue-grey, the blue-grey grade, and a
// "MoonLight" that casts shadows.
void add_night(engine::World& world);

class LampFlicker : public engine::Component {
 public:
  std::uint32_t seed = 1;
  float base_intensity = 2.0f;  // read from the light when it starts
  float waver = 0.12f;          // share of the brightness the slow waver takes
  float stutters_per_minute = 3.0f;

  float level_at(double time_s) const;  // 0..1+ brightness factor at a time

 protected:
  void on_first_active() override;
  void update() override;
};

class ChaseDread : public engine::Component {
 public:
  std::vector<engine::Ref<monster>> monsters;
  float calm_vignette = 0.25f;
  float chase_vignette = 0.85f;
  float close_per_s = 1.5f;  // how fast it closes in
  float open_per_s = 0.25f;  // and opens again
  float current = 0;

  bool anyone_chasing() const;

 protected:
  void on_first_active() override;
  void update() override;
};

}  // namespace hw::game::scenes
