// Vehicle benchmarks: one physics step of the shipped hatch driving on the shipped track,
// with its controller, car record sampling and animated parts; and the same scene with those
// three switched off, its four wheel colliders stepped bare with the controller's sub-step
// settings (50 below and above 50 m/s) and a fixed drive torque, in the same run.
//
// A physics step is what a frame with one fixed step costs more than a frame with none: each
// scene is timed both ways and the figure is the difference, so the frame's own work (the
// interface passes, the audio, the frame steps) is in neither figure. Every 1500 steps the car
// goes back to the start, outside the timing, so it always drives on the straight.
#include <filesystem>

#include "bench/bench_figures.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/scenes/workshop_scene.hpp"
#include "game/workshop/animated_car_parts.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/car_controller.hpp"
#include "game/workshop/parameters_keeper.hpp"

namespace {

using namespace hw::engine;
namespace ws = hw::game::workshop;

constexpr float kStep = 0.02f;

std::string garage_file() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets/workshop/garage.json").string();
}

struct Track {
  World world;
  ws::CarConstructorCore* core = nullptr;
  GameObject* car = nullptr;
  Vec3 start{0, 0, 0};
  Quat start_rot{1, 0, 0, 0};
  int steps = 0;

  explicit Track(bool bare) {
    hw::game::register_workshop_scene(world, garage_file());
    world.scenes().load(hw::game::kWorkshopSceneIndex);
    world.run_frames(2, kStep);
    core = world.find_object_of_type<ws::CarConstructorCore>();
    if (!core) throw std::runtime_error("workshop scene did not load");
    core->RaceModeInitialize();
    car = core->Car.get();
    start = car->transform().position();
    start_rot = car->transform().rotation();
    auto& keeper = *car->get_component<ws::ParametersKeeper>();
    // Both worlds run the audio system (the car's sounds start it in the driven one), so
    // its per-frame walk over the sources is in both figures alike.
    hw::engine::audio::AudioSystem::of(world);
    if (bare) {
      car->get_component<ws::CarController>()->set_enabled(false);
      car->get_component<ws::AnimatedCarParts>()->set_enabled(false);
      keeper.set_enabled(false);
      for (auto& w : keeper.Wheels) {
        w.WheelCollider->configure_vehicle_substeps(50, 50, 50);
        w.WheelCollider->brake_torque = 0;
        if (w.motor) w.WheelCollider->motor_torque = 300;
      }
    } else {
      world.input().feed_key("w", true);
    }
    world.run_frames(50, kStep);
  }
  // A frame too short for a fixed step (one falls due every 200 of them).
  void idle_frame() { world.step(kStep / 200); }
  void step(benchmark::State& state) {
    if (++steps % 1500 == 0) {
      state.PauseTiming();
      auto& rb = *car->get_component<Rigidbody>();
      car->transform().set_position_and_rotation(start, start_rot);
      rb.set_velocity({0, 0, 0});
      rb.set_angular_velocity({0, 0, 0});
      state.ResumeTiming();
    }
    world.step(kStep);
  }
};

void BM_VehicleStep(benchmark::State& state) {
  Track t(false);
  for (auto _ : state) t.step(state);
}
BENCHMARK(BM_VehicleStep)->Repetitions(9)->MinTime(0.3);

void BM_BareWheelsStep(benchmark::State& state) {
  Track t(true);
  for (auto _ : state) t.step(state);
}
BENCHMARK(BM_BareWheelsStep)->Repetitions(9)->MinTime(0.3);

void BM_VehicleIdleFrame(benchmark::State& state) {
  Track t(false);
  for (auto _ : state) t.idle_frame();
}
BENCHMARK(BM_VehicleIdleFrame)->Repetitions(9)->MinTime(0.3);

void BM_BareWheelsIdleFrame(benchmark::State& state) {
  Track t(true);
  for (auto _ : state) t.idle_frame();
}
BENCHMARK(BM_BareWheelsIdleFrame)->Repetitions(9)->MinTime(0.3);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  double car = r.real_ns("BM_VehicleStep") - r.real_ns("BM_VehicleIdleFrame");
  double bare = r.real_ns("BM_BareWheelsStep") - r.real_ns("BM_BareWheelsIdleFrame");
  f.add("vehicle.step_us", car / 1000, "us");
  f.add("vehicle.bare_wheels_step_us", bare / 1000, "us");
  f.add("vehicle.step_vs_bare_wheels", car / bare, "x");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
