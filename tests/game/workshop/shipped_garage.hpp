#pragma once
// The shipped garage (assets/workshop/garage.json) loaded as the workshop scene, with
// helpers to find its cars and parts, drive and step it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/scenes/workshop_scene.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/car_controller.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "support/phone.hpp"

namespace hw::game::workshop::testing {

namespace eng = ::hw::engine;

inline std::string shipped_garage_file() {
  const char* dir = std::getenv("HW_SOURCE_DIR");
  std::string root =
      dir ? dir : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
  return root + "/assets/workshop/garage.json";
}

// One physics step (0.02 s) per frame, so a frame count is a step count.
inline test::PhoneOptions one_step_frames() {
  test::PhoneOptions o;
  o.frame_time_s = 0.02f;
  return o;
}

struct ShippedGarage {
  test::Phone phone{one_step_frames()};
  CarConstructorCore* core = nullptr;

  ShippedGarage() {
    phone.log().set_capture(true);
    register_workshop_scene(phone.world(), shipped_garage_file());
    EXPECT_TRUE(phone->scenes().load(kWorkshopSceneIndex));
    phone.frames(2);
    core = phone->find_object_of_type<CarConstructorCore>();
  }
  ParametersKeeper& keeper() { return *core->ParamsKeeper; }
  CarController& controller() { return *core->Car->get_component<CarController>(); }
  eng::GameObject* car_named(const std::string& car_name) {
    for (eng::Transform* t : core->CarsContainer->transform().children())
      if (auto* k = t->game_object().get_component<ParametersKeeper>(); k && k->CarName == car_name)
        return &t->game_object();
    return nullptr;
  }
  // The mounted part of the chosen car with this name, or nullptr.
  CarPart* part(const std::string& showedname) {
    for (CarPart* p : core->active_car_parts())
      if (p->showedname == showedname) return p;
    return nullptr;
  }
  // Starts the race with the shipped car; the car then stands on the track's start.
  void race() {
    core->RaceModeInitialize();
    ASSERT_EQ(core->gameMode, CarConstructorCore::GameMode::Driving) << core->TextToShow;
  }
  void steps(int n) { phone.frames(n); }
  static constexpr float kStep = 0.02f;
};

}  // namespace hw::game::workshop::testing
