#pragma once
// The level's chance zones: a revival by luck, or the death panel.
//
//   TRIGGERDIE1  any collider entering: r from 0 to 99 (logged "Random: r"); r <= 50
//                grants a revival ("DIEE" and "vozrd" 1), else the death panel shows
//   triggerr1    a collider tagged "Player" entering: u1 from 0 to 1; u1 > 0.5 shows the
//                panel; else u2 from 0 to 1, and u2 < 0.5 grants a revival
// Either shows the panel at once when this client already had its lucky draw ("DIEE" 1).
// Each client draws and writes its own keys for the contacts it sees.
//
// Draws come from the world's ChanceDice: a generator per world, and a queue of values a
// test sets to choose the draw.
#include <deque>
#include <random>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class World;
namespace ui {
class Canvas;
}
}  // namespace hw::engine

namespace hw::game {

struct ChanceDice {
  std::mt19937 engine{std::random_device{}()};
  // Used first, one per draw: a whole number for TRIGGERDIE1's r, a fraction for u1 and u2.
  std::deque<double> next;
};
// A whole number from 0 to 99.
int draw_percent(engine::World& world);
// A fraction from 0 to 1.
float draw_unit(engine::World& world);

class TRIGGERDIE1 : public engine::Component {
 public:
  engine::Ref<engine::ui::Canvas> canvas;

 protected:
  void on_first_active() override;
  void on_trigger_enter(engine::Collider& other) override;
};

class triggerr1 : public engine::Component {
 public:
  engine::Ref<engine::ui::Canvas> canvas;

 protected:
  void on_first_active() override;
  void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace hw::game
