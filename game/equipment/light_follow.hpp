#pragma once
// Lights that follow a camera: each step the light's pose eases toward the camera's by
// the fraction t (spherical in both position, about the world origin, and rotation).
//   lighttransform   local: the scene's spot light "Spot(player2)", every frame.
//   lighttransform1  networked: the owner sends "Light" every frame; every client eases
//                    its own copy of the light toward its own copy of camT.
//   Weaponcamera     a base for held-item behaviours with a start and an update hook.
//
// On the avatar, lighttransform1 eases the flashlight rig (the hand point of the
// flashlight and the owner's in-hand beam) toward the look camera on the owner and
// toward the streamed head on copies, which have no camera.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class GameObject;
class Light;
class MethodTable;
class Transform;
}  // namespace hw::engine

namespace hw::game {

namespace equipment {
// One easing step of `light` toward `target` by t (clamped to 0..1).
void ease_toward(engine::Transform& light, const engine::Transform& target, float t);
}  // namespace equipment

class lighttransform : public engine::Component {
 public:
  engine::Ref<engine::Light> lightC;
  engine::Ref<engine::Transform> lightT;
  engine::Ref<engine::Transform> camT;
  float t = 0.1f;

 protected:
  void on_first_active() override;
  void update() override;
};

class lighttransform1 : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::Light> lightC;
  engine::Ref<engine::Transform> lightT;
  engine::Ref<engine::Transform> camT;
  float t = 0.1f;
  engine::Ref<engine::GameObject> flashlight;

  void Light();
  static void declare_methods(engine::MethodTable& t);

 protected:
  void update() override;

 private:
  double last_sent_s_ = -1.0;
};

class Weaponcamera : public engine::Component {
 public:
  virtual void WeaponStart() = 0;
  virtual void WeaponUpdate() = 0;

 protected:
  void on_first_active() override { WeaponStart(); }
  void update() override { WeaponUpdate(); }
};

// The program's one held-item behaviour on the base: both hooks empty.
class Weaponcamera1 : public Weaponcamera {
 public:
  void WeaponStart() override {}
  void WeaponUpdate() override {}
};

}  // namespace hw::game
