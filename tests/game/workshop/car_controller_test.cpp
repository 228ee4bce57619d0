// The vehicle controller on the shipped hatch, on the shipped track: gears, brakes, the
// handbrake, skids, lights and dials; and the driving figures the README quotes.
#include "game/workshop/car_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_system.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/workshop/particle_effect.hpp"
#include "game/workshop/touch_pedals.hpp"
#include "shipped_garage.hpp"

namespace hw::game::workshop::testing {
namespace {

struct Driving : ::testing::Test, ShippedGarage {
  void SetUp() override {
    ASSERT_NE(core, nullptr);
    race();
    steps(50);  // settled on the springs
  }
  CarController& cc() { return controller(); }
  eng::Rigidbody& rb() { return *core->car_rigidbody; }
  std::vector<aWheel*> driven() {
    std::vector<aWheel*> out;
    for (auto& w : keeper().Wheels)
      if (w.motor) out.push_back(&w);
    return out;
  }
  // Holds the car still in the air, so the driven wheels spin freely.
  void lift() {
    rb().set_use_gravity(false);
    core->Car->transform().set_position(core->Car->transform().position() + eng::Vec3(0, 3, 0));
    rb().set_velocity({0, 0, 0});
    rb().set_angular_velocity({0, 0, 0});
    steps(1);
  }
  bool lit(const ObjectRef& light) { return light && light->active_self(); }
};

TEST_F(Driving, BackwardsFromStandstillRollsBackInFirstWithTheReverseLightsOn) {
  ASSERT_LT(keeper().Speed, 1.0f);
  phone.hold_key("s", true);
  steps(1);
  // Against the (zero, so positive) wheel speed is braking, but below 1 km/h it is not.
  EXPECT_FALSE(cc().isBraking);
  steps(60);
  EXPECT_LT(cc().WheelRPM, 0);
  EXPECT_FALSE(cc().isBraking);
  EXPECT_EQ(cc().CurrentGear, 1);
  EXPECT_LT(glm::dot(rb().velocity(), core->Car->transform().forward()), -1.0f) << "it rolls backwards";

  // Rolling back with no input: not braking, first gear, reverse lights on.
  phone.hold_key("s", false);
  steps(1);
  ASSERT_LT(cc().WheelRPM, 0);
  EXPECT_FALSE(cc().isBraking);
  EXPECT_EQ(cc().CurrentGear, 1);
  EXPECT_TRUE(lit(cc().LeftReverselight));
  EXPECT_TRUE(lit(cc().RightReverselight));
  EXPECT_FALSE(lit(cc().LeftStoplight));
}

TEST_F(Driving, WithoutAUsableGearboxTheDefaultRatiosApplyWithAWarningEveryStep) {
  CarPart* box = part("Gearbox Hatch");
  ASSERT_NE(box, nullptr);
  steps(1);
  EXPECT_EQ(cc().GearRatios, box->GearRatios);
  EXPECT_EQ(cc().TopGear, box->TopGear);
  for (int ratios : {0, 1}) {
    SCOPED_TRACE(ratios);
    if (ratios == 0) keeper().Engine.GearBox.reset();  // none mounted
    else {
      keeper().Engine.GearBox = box->game_object().ref();
      box->GearRatios = {3.0f};  // one ratio is not a gearbox
    }
    phone.log().clear_captured();
    steps(10);
    EXPECT_EQ(phone.log().count("Gearbox not found. Gear ratios are set to default values."), 10);
    EXPECT_EQ(cc().GearRatios, (std::vector<float>{3.6f, 1.9f, 1.4f, 0.9f, 0.6f}));
    EXPECT_EQ(cc().TopGear, 4.0f);
  }
}

TEST_F(Driving, ASpinningDrivenWheelHoldsTheGearAndFallingRevsShiftDownOnce) {
  lift();
  phone.hold_key("w", true);
  // Spinning: the last contact says the driven wheels slip (more than half the grip).
  int revved = 0;
  for (int i = 0; i < 200 && revved < 5; ++i) {
    for (aWheel* w : driven()) w->wheelhit.forward_slip = 0.9f;
    steps(1);
    if (cc().CurrentRPM > cc().IncreaseGearRpm) ++revved;
  }
  ASSERT_EQ(revved, 5) << "the free wheels rev up";
  EXPECT_EQ(cc().CurrentGear, 1);
  // Gripping: the next step shifts up.
  for (aWheel* w : driven()) w->wheelhit.forward_slip = 0.0f;
  steps(1);
  EXPECT_EQ(cc().CurrentGear, 2);
  EXPECT_TRUE(cc().RevsMoreThanDecrease);

  // Off the throttle, the free wheels slow down: the revs falling under 2000 shift down once,
  // and the down-shift clears the mark that the revs were above 2000.
  phone.hold_key("w", false);
  cc().CurrentGear = 4;
  cc().RevsMoreThanDecrease = true;
  for (int i = 0; i < 400 && cc().CurrentGear == 4; ++i) steps(1);
  EXPECT_EQ(cc().CurrentGear, 3);
  EXPECT_LT(cc().CurrentRPM, cc().DecreaseGearRpm);
  EXPECT_FALSE(cc().RevsMoreThanDecrease);
}

TEST_F(Driving, RedlinedInTopGearTheTorqueWalksDownByFiftyAStep) {
  lift();
  int top = static_cast<int>(part("Gearbox Hatch")->GearRatios.size());
  cc().CurrentGear = top;
  phone.hold_key("w", true);
  for (int i = 0; i < 300 && !cc().isRedlined; ++i) steps(1);
  ASSERT_TRUE(cc().isRedlined);
  aWheel* w = driven().at(0);
  float before = w->WheelCollider->motor_torque;
  ASSERT_NE(before, 0);
  steps(1);
  ASSERT_TRUE(cc().isRedlined);
  EXPECT_FLOAT_EQ(w->WheelCollider->motor_torque, before - 50);
  steps(1);
  if (cc().isRedlined) { EXPECT_FLOAT_EQ(w->WheelCollider->motor_torque, before - 100); }
  EXPECT_EQ(cc().CurrentGear, top);
}

TEST_F(Driving, HandbrakeTightensTheRearBrakesAndLoosensTheirGripUntilReleased) {
  int handbrakes = 0;
  phone.hold_key("space", true);
  steps(1);
  EXPECT_TRUE(cc().isHandBraking);
  for (auto& w : keeper().Wheels) {
    if (!w.handbrake) continue;
    ++handbrakes;
    EXPECT_FLOAT_EQ(w.WheelCollider->brake_torque, w.BrakingEfficiency * 10);
    EXPECT_FLOAT_EQ(w.WheelCollider->sideways_friction.stiffness, 0.8f);
  }
  EXPECT_EQ(handbrakes, 2);
  phone.hold_key("space", false);
  steps(1);
  for (auto& w : keeper().Wheels) {
    EXPECT_FLOAT_EQ(w.WheelCollider->sideways_friction.stiffness, w.DefaultSidewaysFriction);
    EXPECT_EQ(w.DefaultSidewaysFriction, 1.0f);
  }
}

TEST_F(Driving, AHandbrakeTurnSkidsWithSmokeAndSoundAndBrakingLightsTheStoplights) {
  phone.hold_key("w", true);
  steps(300);
  ASSERT_GT(keeper().Speed, 30.0f);
  phone.hold_key("w", false);
  phone.hold_key("space", true);
  phone.hold_key("d", true);
  int smoke = 0;
  bool sound = false;
  for (int i = 0; i < 60; ++i) {
    steps(1);
    for (auto& w : keeper().Wheels)
      if (w.SkidParticle)
        if (auto* fx = w.SkidParticle->get_component<ParticleEffect>(); fx && fx->is_playing()) ++smoke;
    sound = sound || (cc().skidSound && cc().skidSound->is_playing());
  }
  EXPECT_GT(smoke, 0);
  EXPECT_TRUE(sound);
  phone.hold_key("space", false);
  phone.hold_key("d", false);
  // Gripping again: the smoke stops and its copies go two seconds later.
  steps(150);
  for (auto& w : keeper().Wheels) EXPECT_FALSE(w.SkidParticle) << name_of(w.wheelLocation);
  EXPECT_FALSE(cc().skidSound->is_playing());

  phone.hold_key("w", true);
  steps(100);
  phone.hold_key("w", false);
  phone.hold_key("s", true);
  steps(2);
  EXPECT_TRUE(cc().isBraking);
  EXPECT_TRUE(lit(cc().LeftStoplight));
  EXPECT_TRUE(lit(cc().RightStoplight));
  // Without its brake-light part a side stays dark.
  keeper().Body.BrakeLightLeft->set_active(false);
  cc().LeftStoplight->set_active(false);
  steps(1);
  EXPECT_FALSE(lit(cc().LeftStoplight));
  EXPECT_TRUE(lit(cc().RightStoplight));
}

TEST_F(Driving, DialsAndGearShowOnlyWhileTheEngineRuns) {
  auto& gui = eng::gui::of(phone.world());
  steps(1);
  auto drawn_texture = [&](const std::string& name) {
    for (auto& d : gui.drawn())
      if (d.texture == name) return true;
    return false;
  };
  EXPECT_NE(gui.find_drawn("Gear: 1"), nullptr);
  EXPECT_TRUE(drawn_texture("dial_speedometer"));
  EXPECT_TRUE(drawn_texture("dial_tachometer"));
  EXPECT_TRUE(drawn_texture("dial_needle"));
  core->back_to_garage();
  steps(2);
  EXPECT_EQ(gui.find_drawn("Gear: 1"), nullptr);
  EXPECT_FALSE(drawn_texture("dial_speedometer"));
}

TEST_F(Driving, OnATouchScreenTheGasPadDrivesAndLettingGoHandsTheAxisBack) {
  phone.input().mouse_present = false;
  auto W = static_cast<float>(phone->app().screen_width), H = static_cast<float>(phone->app().screen_height);
  steps(1);
  ASSERT_NE(eng::gui::of(phone.world()).find_drawn("GAS"), nullptr);
  eng::Rect gas = TouchPedals::gas_pad(W, H);
  eng::Vec2 at{gas.x + gas.width / 2, H - (gas.y + gas.height / 2)};
  phone.touch_down(at);
  steps(100);
  EXPECT_FLOAT_EQ(phone.input().axis("Vertical"), 1);
  EXPECT_GT(keeper().Speed, 5.0f);
  phone.touch_up(at);
  steps(2);
  EXPECT_FALSE(phone.input().has_virtual_axis("Vertical"));
  EXPECT_FLOAT_EQ(phone.input().axis("Vertical"), 0);
}

// The four pads, the two dials and the overlay's button and label share the screen without
// overlapping, on a wide and on a narrow one.
TEST(TouchPedalsLayout, PadsDialsAndOverlayKeepClearOfEachOtherAtEverySize) {
  auto overlap = [](const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  for (auto [W, H] :
       {std::pair{1280.0f, 720.0f}, {1920.0f, 1080.0f}, {1024.0f, 768.0f}, {960.0f, 540.0f}, {800.0f, 600.0f}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(W)) + "x" + std::to_string(static_cast<int>(H)));
    const std::pair<const char*, eng::Rect> parts[] = {
        {"left", TouchPedals::left_pad(W, H)},         {"right", TouchPedals::right_pad(W, H)},
        {"brake", TouchPedals::brake_pad(W, H)},       {"gas", TouchPedals::gas_pad(W, H)},
        {"speedometer", {W - 250, H - 250, 250, 250}}, {"tachometer", {W - 450, H - 220, 200, 200}},
        {"Back to garage", {W - 170, 10, 150, 30}},    {"power", {15, 20, 190, 40}}};
    for (std::size_t i = 0; i < std::size(parts); ++i) {
      const eng::Rect& r = parts[i].second;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= W && r.y + r.height <= H) << parts[i].first;
      for (std::size_t j = i + 1; j < std::size(parts); ++j)
        EXPECT_FALSE(overlap(r, parts[j].second)) << parts[i].first << " and " << parts[j].first;
    }
  }
}

// ---- driving figures -------------------------------------------------------------------
//
// Measured in the simulation, never against a clock: the shipped hatch on the track's
// east straight (which runs on into the flat ground), full throttle from standstill.
TEST_F(Driving, ShippedHatchFigures) {
  phone.hold_key("w", true);
  float t100 = -1, top = 0;
  for (int i = 1; i <= 40 * 50; ++i) {
    steps(1);
    if (t100 < 0 && keeper().Speed >= 100) t100 = static_cast<float>(i) * kStep;
    top = std::max(top, keeper().Speed);
  }
  EXPECT_GE(t100, 10.0f);
  EXPECT_LE(t100, 15.0f);
  // The redline in top gear (6000 rpm at 0.8 x 3.9 on 0.3 m wheels: 188 km/h) limits it.
  EXPECT_GE(top, 175.0f);
  EXPECT_LE(top, 200.0f);

  // Stopping from 100 km/h: throttle off, brake held, until it stands.
  core->back_to_garage();
  steps(2);
  race();
  steps(50);
  for (int i = 0; i < 3000 && keeper().Speed < 100; ++i) steps(1);
  phone.hold_key("w", false);
  phone.hold_key("s", true);
  eng::Vec3 from = core->Car->transform().position();
  for (int i = 0; i < 1000 && glm::dot(rb().velocity(), core->Car->transform().forward()) > 0.1f; ++i) steps(1);
  float stop = glm::length(core->Car->transform().position() - from);
  EXPECT_GE(stop, 45.0f);
  EXPECT_LE(stop, 75.0f);
  RecordProperty("zero_to_100_s", std::to_string(t100));
  RecordProperty("top_speed_kmh", std::to_string(top));
  RecordProperty("stop_from_100_m", std::to_string(stop));
}

}  // namespace
}  // namespace hw::game::workshop::testing
