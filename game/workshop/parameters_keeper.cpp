#include "game/workshop/parameters_keeper.hpp"

#include <array>

#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/workshop/car_part.hpp"

namespace hw::game::workshop {

std::string_view name_of(aWheel::WheelLocation v) {
  static constexpr std::array<std::string_view, 4> kNames{"FL", "FR", "RL", "RR"};
  auto i = static_cast<std::size_t>(v);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

aWheel* ParametersKeeper::wheel_at(aWheel::WheelLocation loc) {
  // The index stays -1 until a wheel of that corner is found, and the size test turns a stale
  // index into null.
  int i = -1;
  switch (loc) {
    case aWheel::WheelLocation::FL: i = WheelFL; break;
    case aWheel::WheelLocation::FR: i = WheelFR; break;
    case aWheel::WheelLocation::RL: i = WheelRL; break;
    case aWheel::WheelLocation::RR: i = WheelRR; break;
  }
  return i >= 0 && static_cast<std::size_t>(i) < Wheels.size() ? &Wheels[static_cast<std::size_t>(i)] : nullptr;
}

aWheel* ParametersKeeper::match_corner(int location) {
  // Searches the list directly, without the cached indices. If two wheels share a location the
  // last one wins, as it does in resolve_wheels.
  aWheel* found = nullptr;
  for (auto& w : Wheels)
    if (static_cast<int>(w.wheelLocation) == location) found = &w;
  return found;
}

void ParametersKeeper::resolve_wheels() {
  for (std::size_t i = 0; i < Wheels.size(); ++i) {
    aWheel& w = Wheels[i];
    int idx = static_cast<int>(i);
    switch (w.wheelLocation) {
      case aWheel::WheelLocation::FL: WheelFL = idx; break;
      case aWheel::WheelLocation::FR: WheelFR = idx; break;
      case aWheel::WheelLocation::RL: WheelRL = idx; break;
      case aWheel::WheelLocation::RR: WheelRR = idx; break;
    }
    if (w.ArmDummy) w.ArmDummyDefRot = w.ArmDummy->transform().local_rotation();
    // Captured once, so a later call cannot replace the rest rotation with that of a turned hub.
    // Without a hub it stays open for the next call.
    if (!w.IsDefRotSet && w.Hub) {
      w.DefRot = w.Hub->transform().local_euler_angles();
      w.IsDefRotSet = true;
    }
  }
  if (Engine.DriveshaftRWDDummy)
    Engine.DriveshaftRWDDummyDefRot = Engine.DriveshaftRWDDummy->transform().local_euler_angles();
  if (Engine.DriveshaftRDummy)
    Engine.DriveshaftRDummyDefRot = Engine.DriveshaftRDummy->transform().local_euler_angles();
  if (Engine.DriveshaftLDummy)
    Engine.DriveshaftLDummyDefRot = Engine.DriveshaftLDummy->transform().local_euler_angles();
}

void ParametersKeeper::on_created() { resolve_wheels(); }

void ParametersKeeper::fixed_update() {
  if (!body_) {
    auto* found = game_object().get_component<eng::Rigidbody>();
    body_ = found ? found->ref<eng::Rigidbody>() : eng::Ref<eng::Rigidbody>{};
  }
  if (eng::Rigidbody* rb = body_.get()) {
    Speed = glm::length(rb->velocity()) * 3.6f;
  } else {
    // The body joins the simulation now; its first velocity shows at the next step.
    game_object().add_component<eng::Rigidbody>();
  }
  hub_parts_.resize(Wheels.size());
  for (std::size_t i = 0; i < Wheels.size(); ++i) {
    aWheel& w = Wheels[i];
    eng::WheelCollider* wc = w.WheelCollider.get();
    if (!wc) continue;
    wc->get_world_pose(w.WCPosition, w.WCRotation);
    w.Grounded = wc->get_ground_hit(w.wheelhit);
    if (auto* hub = w.Hub.get()) {
      auto axis = CarPart::RotationAxis::X;
      // The hub's part, looked up again only when another hub is mounted.
      eng::Ref<CarPart>& cached = hub_parts_[i];
      if (!cached || &cached->game_object() != hub) {
        CarPart* found = hub->get_component<CarPart>();
        cached = found ? found->ref<CarPart>() : eng::Ref<CarPart>{};
      }
      if (CarPart* part = cached.get()) axis = part->rotationAxis;
      // Used as the query left it, also without a contact: the last contact stands.
      eng::Vec3 local = wc->transform().inverse_transform_point(w.wheelhit.point);
      w.Travel = -axis_component(local, axis) - wc->radius;
    } else {
      w.Travel = 0;
    }
  }
}

}  // namespace hw::game::workshop
