#include "game/workshop/animated_car_parts.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/workshop/car_controller.hpp"
#include "game/workshop/car_part.hpp"
#include "game/workshop/parameters_keeper.hpp"

namespace hw::game::workshop {

namespace {

float& component(eng::Vec3& v, CarPart::RotationAxis a) {
  return a == CarPart::RotationAxis::X ? v.x : a == CarPart::RotationAxis::Y ? v.y : v.z;
}

}  // namespace

void AnimatedCarParts::on_first_active() {
  auto* keeper = game_object().get_component<ParametersKeeper>();
  ParamsKeeper = keeper ? keeper->ref<ParametersKeeper>() : eng::Ref<ParametersKeeper>{};
  auto* ctrl = game_object().get_component<CarController>();
  CarControl = ctrl ? ctrl->ref<CarController>() : eng::Ref<CarController>{};
}

void AnimatedCarParts::fixed_update() {
  if (!ParamsKeeper) return;
  ParametersKeeper& k = *ParamsKeeper;
  hub_parts_.resize(k.Wheels.size());
  for (std::size_t i = 0; i < k.Wheels.size(); ++i) {
    aWheel& w = k.Wheels[i];
    eng::WheelCollider* wc = w.WheelCollider.get();
    if (w.Grounded) k.WheelsTouchedGround = true;
    if (eng::GameObject* hub = w.Hub.get()) {
      // The hub's part, looked up again only when another hub is mounted.
      eng::Ref<CarPart>& cached = hub_parts_[i];
      if (!cached || &cached->game_object() != hub) {
        CarPart* found = hub->get_component<CarPart>();
        cached = found ? found->ref<CarPart>() : eng::Ref<CarPart>{};
      }
      CarPart* hub_part = cached.get();
      auto A = hub_part ? hub_part->rotationAxis : CarPart::RotationAxis::X;
      eng::Transform& ht = hub->transform();
      if (HubTravelUpDown && k.WheelsTouchedGround) {
        HubHeight = ht.local_position();
        eng::Vec3 local = ht.parent() ? ht.parent()->inverse_transform_point(w.WCPosition) : w.WCPosition;
        component(HubHeight, A) = component(local, A);
        ht.set_local_position(HubHeight);
      }
      if (w.steering && HubTurningDueToSteering && wc) {
        Temp = ht.local_euler_angles();
        eng::Vec3 def = w.DefRot;
        component(Temp, A) = component(def, A) + wc->steer_angle;
        ht.set_local_euler_angles(Temp);
      }
      if (w.ArmDummy && AmrLookingAtHub) w.ArmDummy->transform().look_at(ht);
    }
    if (w.BrakeDisk && BrakeDiskRotation && w.WCRotationHolder)
      w.BrakeDisk->transform().set_rotation(w.WCRotationHolder->transform().rotation());
    if (w.Absorber && AbsorberCompression && wc) {
      eng::Transform& at = w.Absorber->transform();
      eng::Vec3 s = at.local_scale();
      s.z = std::clamp(1.0f - (wc->suspension_distance * 0.4f - w.Travel + 0.02f) * 2.0f, 0.8f, 1.2f);
      at.set_local_scale(s);
    }
  }
  // The rear axle and the drive shafts: the design runs these once per wheel and keeps the
  // result after the last one, which is what one pass after the wheels gives.
  aWheel* rl = k.wheel_at(aWheel::WheelLocation::RL);
  aWheel* rr = k.wheel_at(aWheel::WheelLocation::RR);
  if (rl && rr && rl->Hub && rr->Hub && k.BeamAxleDummy && BeamAxlePosition) {
    eng::Transform& axle = k.BeamAxleDummy->transform();
    axle.set_position(rr->Hub->transform().position());
    axle.look_at(rl->Hub->transform());
  }
  if (DriveshaftLookAtHub) {
    engine& e = k.Engine;
    aWheel *fl = nullptr, *fr = nullptr;
    for (auto& w : k.Wheels) {
      if (w.wheelLocation == aWheel::WheelLocation::FL && w.BrakeDisk) fl = &w;
      if (w.wheelLocation == aWheel::WheelLocation::FR && w.BrakeDisk) fr = &w;
    }
    if (e.DriveshaftLDummy && fl) e.DriveshaftLDummy->transform().look_at(fl->BrakeDisk->transform());
    if (e.DriveshaftRDummy && fr) e.DriveshaftRDummy->transform().look_at(fr->BrakeDisk->transform());
    if (k.BeamAxle && e.DriveshaftRWDDummy) e.DriveshaftRWDDummy->transform().look_at(k.BeamAxle->transform());
  }
  if (k.Engine.IsEngineWorking && SpinningEngineParts)
    for (auto& r : SpinningParts)
      if (r) r->transform().rotate(axis_vector(r->rotationAxis), 100.0f, eng::Space::Self);
  if (k.Body.SteeringWheelDummy && SteeringWheelSpinning) {
    aWheel* fl = k.wheel_at(aWheel::WheelLocation::FL);
    if (fl && fl->WheelCollider) {
      eng::Transform& sw = k.Body.SteeringWheelDummy->transform();
      eng::Vec3 e = sw.local_euler_angles();
      e.z = 5.0f * fl->WheelCollider->steer_angle;
      sw.set_local_euler_angles(e);
    }
  }
}

}  // namespace hw::game::workshop
