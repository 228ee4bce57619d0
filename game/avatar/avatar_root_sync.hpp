#pragma once
// AvatarRootSync: moves the root of an avatar's copies after the owner's. The owner
// streams its root position and rotation; a copy glides from where it stands to each
// received pose over the time the last delivery took (the stream rate's period), so it
// arrives as the next pose comes in. The first pose, and one further off than
// teleport_distance, is taken at once.
//
// The look point (head) and the aim target are streamed as world poses by the
// controller and must stay exactly where the stream put them, so while the root glides
// they are held in place.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

class AvatarRootSync : public engine::NetworkBehaviour {
 public:
  float teleport_distance = 5.0f;   // metres
  float default_interval_s = 0.1f;  // until two deliveries have been timed
  // World poses the glide must not drag along (set by the template).
  engine::Ref<engine::GameObject> pinned[2];

  void on_serialize_view(engine::NetStream& stream) override;
  bool has_target() const { return has_target_; }
  const engine::Vec3& target_position() const { return to_pos_; }

 protected:
  void update() override;

 private:
  bool owned() const;
  bool has_target_ = false;
  engine::Vec3 from_pos_{0, 0, 0}, to_pos_{0, 0, 0};
  engine::Quat from_rot_{1, 0, 0, 0}, to_rot_{1, 0, 0, 0};
  float elapsed_s_ = 0.0f;
  float interval_s_ = 0.1f;
  double last_receive_s_ = -1.0;
};

}  // namespace hw::game
