#include "game/lobby/load_scene.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game {

LoadScene::LoadScene() : ServiceLoadingScreen(scene_index::kMatch) {}
LoadMenuScene::LoadMenuScene() : ServiceLoadingScreen(scene_index::kMenu) {}

void ServiceLoadingScreen::on_first_active() { start_routine(run()); }

engine::Routine ServiceLoadingScreen::run() {
  auto& net = engine::NetworkSystem::of(world());
  if (target_ == scene_index::kMenu && net.client().in_room()) {
    // The way back to the menu is this player's alone. Out of the room first, so that the
    // load below is local even on the master: the others stay in the match, and the room
    // names a new master.
    net.client().leave_room(true);
  }
  net.client().load_level(target_);
  while (net.level_loading_progress() < 1.0f) {
    if (engine::ui::Image* bar = LoadBar.get()) bar->fill_amount = net.level_loading_progress();
    co_await engine::end_of_frame();
  }
}

std::string loadme::percent_text(float progress) {
  // Progress 0.45 gives 0.45 / 0.9 = 0.5, shown as "50%".
  float p = progress / 0.9f;
  // Rounded half away from zero, as "{0:0}" formats.
  return std::to_string(std::lround(p * 100.0f)) + "%";
}

void loadme::on_first_active() { start_routine(run()); }

engine::Routine loadme::run() {
  co_await engine::wait_seconds(0.1f);
  asyncOperation = world().scenes().load_async(scene_index::kMatch);
  while (!asyncOperation->is_done()) {
    float p = asyncOperation->progress() / 0.9f;
    if (engine::ui::Image* bar = LoadBar.get()) bar->fill_amount = p;
    if (engine::ui::Text* t = BarTxt.get()) t->set_text(percent_text(asyncOperation->progress()));
    co_await engine::next_frame();
  }
}

}  // namespace hw::game
