#include "game/workshop/cam_control.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/parameters_keeper.hpp"

namespace hw::game::workshop {

void CamControl::on_first_active() {
  if (auto* core = game_object().get_component<CarConstructorCore>()) CarConstruct = core->ref<CarConstructorCore>();
  rotX = -150;
  rotY = 10;
}

void CamControl::fixed_update() {
  if (!CarConstruct) return;
  eng::GameObject* car = CarConstruct->Car.get();
  if (car)
    if (auto* k = car->get_component<ParametersKeeper>()) ParamsKeeper = k->ref<ParametersKeeper>();
  float dt = world().time().delta_time();
  eng::Input& in = world().input();

  if (rotX > 360) rotX -= 360;
  if (rotX < 0) rotX += 360;
  rotY = std::clamp(rotY, 5.0f, 70.0f);
  // The pitch clamp applies at the next step.
  if (in.button("Fire2")) {
    rotX += in.axis("Mouse X") * MouseSpeed;
    rotY -= in.axis("Mouse Y") * MouseSpeed;
  }

  eng::Transform& cam = transform();
  auto wheel_target = [&](aWheel::WheelLocation loc) {
    aWheel* w = ParamsKeeper ? ParamsKeeper->wheel_at(loc) : nullptr;
    target = w ? w->HubDummy : ObjectRef{};
  };
  switch (camtype) {
    case CamType::BodyCam:
      DistanceCam =
          std::clamp(DistanceCam - in.axis("Mouse ScrollWheel") * MouseScrollSpeed, BodyMinDistance, BodyMaxDistance);
      if (car) target = car->ref();
      free_orbit(dt);
      break;
    case CamType::WheelFLCam:
    case CamType::WheelFRCam:
    case CamType::WheelRLCam:
    case CamType::WheelRRCam:
      DistanceCam = WheelViewCameraDistance;
      wheel_target(static_cast<aWheel::WheelLocation>(static_cast<int>(camtype) - 1));
      free_orbit(dt);
      break;
    case CamType::EngineCam:
      DistanceCam = EngineCamDistance;
      target = ParamsKeeper ? ParamsKeeper->Engine.EngineDummy : ObjectRef{};
      free_orbit(dt);
      break;
    case CamType::Follow: {
      if (cam.parent()) cam.set_parent(nullptr);
      if (!target) break;
      eng::Transform& t = target->transform();
      WantedRot = t.euler_angles().y;
      RotAngle = eng::smooth_damp_angle(RotAngle, WantedRot, VelY, 0.3f, dt);
      float speed = ParamsKeeper ? ParamsKeeper->Speed : 0.0f;
      Dist1 = eng::smooth_damp_angle(Dist1, DistanceFollow + speed * 0.01f, VelZ, 0.0f, dt);
      cam.look_at(t.position());
      cam.set_position(t.position() + eng::quat_from_euler(0, RotAngle, 0) * eng::Vec3(0, HeightFollow, -Dist1));
      break;
    }
    case CamType::Driver:
      if (ParamsKeeper && ParamsKeeper->CameraDriverPosition && car) {
        eng::Transform& eye = ParamsKeeper->CameraDriverPosition->transform();
        cam.set_position_and_rotation(eye.position(), eye.rotation());
        cam.set_parent(&car->transform());
      }
      break;
  }
}

void CamControl::free_orbit(float dt) {
  DistanceCam1 += (DistanceCam - DistanceCam1) * std::clamp(dt * 7.0f, 0.0f, 1.0f);
  eng::Transform& cam = transform();
  eng::Quat rot = eng::quat_slerp(cam.rotation(), eng::quat_from_euler(rotY, rotX, 0), dt * 3.0f);
  cam.set_rotation(rot);
  if (target) cam.set_position(target->transform().position() + rot * eng::Vec3(0, 0, -DistanceCam1));
  if (cam.parent()) cam.set_parent(nullptr);
}

}  // namespace hw::game::workshop
