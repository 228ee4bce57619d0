#pragma once
// CameraBrain: sits beside an engine Camera and, in every late step, puts that camera at
// the pose of the live virtual camera: the highest priority among the world's enabled
// virtual cameras on active objects, the later enabled winning a tie. With no virtual
// camera live, the camera stays where it is.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {

class Camera;
class VirtualCamera;
class World;

// The world's enabled virtual cameras (in a per-world registry, never a static).
struct VirtualCameraSet {
  std::vector<Ref<VirtualCamera>> cameras;
  std::uint64_t next_order = 0;
  // The live one, or nullptr.
  VirtualCamera* live() const;
};
VirtualCameraSet& virtual_cameras(World& world);

class CameraBrain : public Component {
 public:
  // The virtual camera that drove the camera in the last late step.
  VirtualCamera* active_virtual_camera() const { return active_.get(); }

 protected:
  void on_created() override;
  void late_update() override;

 private:
  Ref<Camera> camera_;
  Ref<VirtualCamera> active_;
};

}  // namespace hw::engine
