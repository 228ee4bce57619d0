#include "game/workshop/car_controller.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/templates.hpp"
#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/workshop/car_part.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "game/workshop/particle_effect.hpp"

namespace hw::game::workshop {

namespace {

// The sign convention of the design: 0 counts as positive.
bool positive(float v) { return v >= 0; }

bool part_visible(const ObjectRef& part) {
  if (!part || !part->active_in_hierarchy()) return false;
  auto* r = part->get_component<eng::MeshRenderer>();
  return r && r->enabled();
}

void switch_light(const ObjectRef& light, bool on) {
  if (light && light->active_self() != on) light->set_active(on);
}

eng::gui::TextureRef texture(const std::string& name) {
  return std::make_shared<const eng::gui::Texture>(eng::gui::Texture{name, 0, 0});
}

}  // namespace

CarController::CarController()
    : MaxSteeringAngle(25),
      AirResistanceCoefficient(0.01f),
      HandbrakeSidewaysFriction(0.8f),
      AntirollBarForce(1000),
      IdleRpm(800),
      MaxRpm(6000),
      IncreaseGearRpm(5000),
      DecreaseGearRpm(2000) {}

void CarController::on_first_active() {
  auto* keeper = game_object().get_component<ParametersKeeper>();
  ParamsKeeper = keeper ? keeper->ref<ParametersKeeper>() : eng::Ref<ParametersKeeper>{};
  auto* rb = game_object().get_component<eng::Rigidbody>();
  RB = rb ? rb->ref<eng::Rigidbody>() : eng::Ref<eng::Rigidbody>{};
  if (!ParamsKeeper) {
    world().log().error(logcat::game, "Car controller of " + game_object().name() + " finds no ParametersKeeper!");
    return;
  }
  for (auto& w : ParamsKeeper->Wheels)
    if (w.WheelCollider) w.DefaultSidewaysFriction = w.WheelCollider->sideways_friction.stiffness;
}

bool CarController::engine_runs() const { return ParamsKeeper && ParamsKeeper->Engine.IsEngineWorking; }

// ---- the physics step ------------------------------------------------------------------

void CarController::fixed_update() {
  if (!ParamsKeeper) return;
  engine& e = ParamsKeeper->Engine;
  Lights();
  if (!EngineSound && e.EngineBlock)
    if (auto* block = e.EngineBlock->get_component<CarPart>(); block && block->EngineSound)
      EngineSound = block->EngineSound;

  if (engine_runs()) {
    GearsShifting();
    Controls();
    AntirollBar();
    Skidding();
    if (!WCSubstepsApplyed) WCSubstepsApply();
    if (EngineSound) {
      if (!EngineSound->is_playing()) EngineSound->play();
      EngineSound->pitch = 0.5f + 1.5f * std::clamp(CurrentRPM / MaxRpm, 0.0f, 1.0f);
    }
    if (ExhaustParticle && !ExhaustParticle->is_playing()) ExhaustParticle->play();
    if (RB) {
      float v = ParamsKeeper->Speed;
      float drag = v * v * AirResistanceCoefficient;
      if (WheelRPM > 0) RB->add_relative_force({0, 0, -drag});
      else if (WheelRPM < 0) RB->add_relative_force({0, 0, drag});
    }
  } else {
    if (EngineSound && EngineSound->is_playing()) EngineSound->stop();
    if (ExhaustParticle && ExhaustParticle->is_playing()) ExhaustParticle->stop();
    WCSubstepsApplyed = false;
    isBraking = true;
    CurrentGear = 1;
    CurrentRPM = 0;
    TorqToWheel = 0;
    WheelRPM = 0;
    SteeringAngle = 0;
  }
  wheel_loop();
}

void CarController::wheel_loop() {
  for (auto& w : ParamsKeeper->Wheels) {
    eng::WheelCollider* wc = w.WheelCollider.get();
    if (!isRedlined && w.motor && wc) {
      float T = TorqToWheel;
      wc->motor_torque = 0.2f * T + (T - 0.2f * T) * std::clamp(CurrentRPM / MaxRpm, 0.0f, 1.0f);
    }
    if (w.WCRotationHolder) w.WCRotationHolder->transform().set_rotation(w.WCRotation);
    if (!wc) continue;
    // Not re-set while redlined: the torque walks down by 50 a step, through 0 if need be.
    if (isRedlined && wc->motor_torque != 0) wc->motor_torque += WheelRPM >= 0 ? -50.0f : 50.0f;
    if (isBraking) wc->brake_torque = w.BrakingEfficiency;
    if (!isHandBraking && !isBraking) wc->brake_torque = 0;
    if (w.handbrake) {
      TempFriction = wc->sideways_friction;
      if (isHandBraking) {
        wc->brake_torque = w.BrakingEfficiency * 10;
        TempFriction.stiffness = HandbrakeSidewaysFriction;
      } else {
        TempFriction.stiffness = w.DefaultSidewaysFriction;
      }
      wc->sideways_friction = TempFriction;
    }
    if (w.steering) wc->steer_angle = SteeringAngle;
  }
}

void CarController::Controls() {
  float vertical = world().input().axis("Vertical");
  TorqToWheel = vertical * ParamsKeeper->Engine.MotorPower;
  isBraking = positive(vertical) != positive(WheelRPM);
  if (static_cast<int>(ParamsKeeper->Speed) == 0) isBraking = false;
  if (WheelRPM < 0 && vertical == 0) isBraking = false;
  isHandBraking = world().input().key("space");
  SteeringAngle = world().input().axis("Horizontal") * MaxSteeringAngle;
}

void CarController::GearsShifting() {
  engine& e = ParamsKeeper->Engine;
  if (eng::GameObject* g = e.GearBox.get(); g != (gearbox_ ? &gearbox_->game_object() : nullptr)) {
    CarPart* found = g ? g->get_component<CarPart>() : nullptr;
    gearbox_ = found ? found->ref<CarPart>() : eng::Ref<CarPart>{};
  }
  CarPart* box = e.GearBox ? gearbox_.get() : nullptr;
  if (box && box->GearRatios.size() >= 2) {
    GearRatios = box->GearRatios;
    TopGear = box->TopGear;
  } else {
    world().log().warning(logcat::game, "Gearbox not found. Gear ratios are set to default values.");
    GearRatios.assign(std::begin(kDefaultRatios), std::end(kDefaultRatios));
    TopGear = kDefaultTopGear;
  }

  float running = 0;
  for (auto& w : ParamsKeeper->Wheels) {
    if (!w.motor || !w.WheelCollider) continue;
    float rpm = w.WheelCollider->rpm();
    if (running == 0) running = rpm;
    running = std::min(running, rpm);
  }
  WheelRPM = running;

  // A gearbox swapped for one with fewer gears must not leave the index past its end.
  int gears = static_cast<int>(GearRatios.size());
  CurrentGear = std::clamp(CurrentGear, 1, gears);
  float r = GearRatios[static_cast<std::size_t>(CurrentGear - 1)];
  float m = TopGear;
  isRedlined = std::abs(WheelRPM) > (MaxRpm - IdleRpm) / (r * m);
  CurrentRPM = IdleRpm + std::abs(WheelRPM) * r * m;

  if (WheelRPM < 0) {
    CurrentGear = 1;
    return;
  }
  if (CurrentRPM > DecreaseGearRpm) RevsMoreThanDecrease = true;
  if (CurrentGear < gears && CurrentRPM > IncreaseGearRpm) {
    bool spinning = false;
    for (auto& w : ParamsKeeper->Wheels)
      if (w.motor && std::abs(w.wheelhit.forward_slip) > 0.5f * w.DefaultSidewaysFriction) spinning = true;
    if (!spinning) {
      CurrentGear += 1;
      // A jolt of the body on each up-shift.
      if (RB && e.EngineDummy)
        RB->add_force_at_position({0, -200, 0}, e.EngineDummy->transform().position(), eng::ForceMode::Impulse);
    }
  }
  if (CurrentRPM < DecreaseGearRpm && RevsMoreThanDecrease && CurrentGear >= 2) {
    CurrentGear -= 1;
    RevsMoreThanDecrease = false;
  }
}

void CarController::AntirollBar() {
  AntirollforceFront = (TravelFL - TravelFR) * AntirollBarForce;
  AntirollforceRear = (TravelRL - TravelRR) * AntirollBarForce;
  for (auto& w : ParamsKeeper->Wheels) {
    float force = 0;
    switch (w.wheelLocation) {
      case aWheel::WheelLocation::FL:
        TravelFL = w.Travel;
        force = -AntirollforceFront;
        break;
      case aWheel::WheelLocation::FR:
        TravelFR = w.Travel;
        force = AntirollforceFront;
        break;
      case aWheel::WheelLocation::RL:
        TravelRL = w.Travel;
        force = -AntirollforceRear;
        break;
      case aWheel::WheelLocation::RR:
        TravelRR = w.Travel;
        force = AntirollforceRear;
        break;
    }
    if (w.Grounded && RB && w.WheelCollider)
      RB->add_force_at_position(w.WheelCollider->transform().up() * force, w.WCPosition);
  }
}

void CarController::Skidding() {
  bool any = false;
  for (auto& w : ParamsKeeper->Wheels) {
    float limit = 0.5f * w.DefaultSidewaysFriction;
    bool skids = std::abs(w.wheelhit.sideways_slip) > limit || std::abs(w.wheelhit.forward_slip) > limit;
    if (skids) {
      if (!SkidParticles.empty() && !w.SkidParticle)
        if (eng::GameObject* fx = world().templates().instantiate(SkidParticles)) w.SkidParticle = fx->ref();
      if (w.SkidParticle) {
        w.SkidParticle->transform().set_position(w.wheelhit.point);
        if (auto* p = w.SkidParticle->get_component<ParticleEffect>()) p->play();
      }
      any = true;
    } else if (w.SkidParticle) {
      // Stopped once, then gone 2 s later; the reference stays and reads as empty then.
      auto* p = w.SkidParticle->get_component<ParticleEffect>();
      if (p && p->is_playing()) {
        p->stop();
        world().destroy(*w.SkidParticle, 2.0f);
      }
    }
  }
  if (skidSound) {
    if (any && !skidSound->is_playing()) skidSound->play();
    if (!any && skidSound->is_playing()) skidSound->stop();
  }
}

void CarController::WCSubstepsApply() {
  for (auto& w : ParamsKeeper->Wheels)
    if (w.WheelCollider) w.WheelCollider->configure_vehicle_substeps(50, 50, 50);
  WCSubstepsApplyed = true;
}

void CarController::Lights() {
  if (!LeftStoplight || !RightStoplight || !LeftReverselight || !RightReverselight || !ParamsKeeper) return;
  const body& b = ParamsKeeper->Body;
  if (isBraking) {
    if (part_visible(b.BrakeLightLeft)) switch_light(LeftStoplight, true);
    if (part_visible(b.BrakeLightRight)) switch_light(RightStoplight, true);
  } else {
    switch_light(LeftStoplight, false);
    switch_light(RightStoplight, false);
  }
  if (WheelRPM < 0) {
    if (part_visible(b.BrakeLightLeft)) switch_light(LeftReverselight, true);
    if (part_visible(b.BrakeLightRight)) switch_light(RightReverselight, true);
  } else {
    switch_light(LeftReverselight, false);
    switch_light(RightReverselight, false);
  }
  if (!engine_runs())
    for (auto* l : {&LeftStoplight, &RightStoplight, &LeftReverselight, &RightReverselight}) switch_light(*l, false);
}

// ---- the dials -------------------------------------------------------------------------

void CarController::on_gui() {
  if (!engine_runs()) return;
  auto& gui = eng::gui::of(world());
  auto W = static_cast<float>(world().app().screen_width);
  auto H = static_cast<float>(world().app().screen_height);
  if (!Speedometer.empty()) {
    eng::Rect face(W - 250, H - 250, 250, 250);
    gui.draw_texture(face, texture(Speedometer));
    gui.rotate_around_pivot(std::clamp(ParamsKeeper->Speed / 180.0f, 0.0f, 1.0f) * 270.0f - 45.0f, {W - 125, H - 125});
    if (!Pointer.empty()) gui.draw_texture(face, texture(Pointer));
    gui.reset_matrix();
  }
  if (!Tahometer.empty()) {
    eng::Rect face(W - 450, H - 220, 200, 200);
    gui.draw_texture(face, texture(Tahometer));
    gui.rotate_around_pivot(std::clamp(CurrentRPM / MaxRpm, 0.0f, 1.0f) * 185.0f - 45.0f, {W - 350, H - 120});
    if (!Pointer.empty()) gui.draw_texture(face, texture(Pointer));
    gui.reset_matrix();
  }
  eng::gui::GuiStyle one_line = gui.skin().label;
  one_line.word_wrap = false;
  gui.label(eng::Rect(W - 370, H - 100, 50, 30), "Gear: " + std::to_string(CurrentGear), one_line);
}

}  // namespace hw::game::workshop
