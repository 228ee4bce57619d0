#pragma once
// rotationObject: turns its object by dragging the mouse or a finger. Unless
// touchAnywhere is set, a drag must start over an object of targetLayer (a ray from the
// main camera through the pointer); once started it keeps turning even if the pointer
// leaves the object.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/physics_types.hpp"

namespace hw::engine {
class Camera;
}

namespace hw::game {

class rotationObject : public engine::Component {
 public:
  engine::LayerMask targetLayer = 0;
  float rotationRate = 3.0f;
  bool xRotation = false;
  bool yRotation = false;
  bool invertX = false;
  bool invertY = false;
  bool touchAnywhere = false;
  float m_previousX = 0.0f;
  float m_previousY = 0.0f;
  engine::Ref<engine::Camera> m_camera;
  bool m_rotating = false;

 protected:
  void on_created() override;
  void update() override;
};

}  // namespace hw::game
