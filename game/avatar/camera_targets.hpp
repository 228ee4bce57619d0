#pragma once
// Small components that wire cameras, look targets and hand targets together when an
// avatar or a level starts.
//
//   cameratarget      moves lightT a fraction t of the way to camT every frame
//   findcvc           keeps its virtual camera following the object tagged "CameraTarget"
//   FindTargetCamera  adds that object to the target group tagged "GroupCameraTarget"
//   rigsearch         aims the left hand's two-bone constraint at "rightHand", rebuilds
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
class VirtualCamera;
class CameraTargetGroup;
class TwoBoneIKConstraint;
class RigBuilder;
}  // namespace hw::engine

namespace hw::game {

class cameratarget : public engine::Component {
 public:
  engine::Ref<engine::GameObject> lightT;
  engine::Ref<engine::GameObject> camT;
  float t = 0.0f;

 protected:
  void update() override;
};

class findcvc : public engine::Component {
 public:
  engine::Ref<engine::GameObject> CameraTarget;
  engine::Ref<engine::VirtualCamera> vcam;

 protected:
  void on_first_active() override;
  void update() override;

 private:
  bool reported_missing_ = false;
};

class FindTargetCamera : public engine::Component {
 public:
  engine::Ref<engine::GameObject> CameraTarget;
  engine::Ref<engine::CameraTargetGroup> targetGroup;

 protected:
  void on_first_active() override;
};

class rigsearch : public engine::Component {
 public:
  engine::Ref<engine::TwoBoneIKConstraint> leftHandIk;
  engine::Ref<engine::RigBuilder> rigBuilder;
  engine::Ref<engine::GameObject> camtarget;

 protected:
  void on_first_active() override;
};

}  // namespace hw::game
