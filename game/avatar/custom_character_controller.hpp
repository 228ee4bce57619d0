#pragma once
// CustomCharacterController: the avatar's movement on the owning client and its state
// stream to the copies on every other client.
//
// Owner, every frame: smooth the joystick into horizontal / vertical, turn the body to
// the look camera's yaw, walk or run (run only with W + LeftShift and none of A, S, D),
// set the "Jump" trigger on Space, and put AimTarget 0.7 in front of the camera along
// the ray through the screen centre. Owner, every physics step: body velocity from the
// camera's flattened forward and right, clamped to currentSpeed; the vertical velocity
// is kept and spin is cancelled. Copies: their first frame strips the camera, the audio
// listener and the rigid body; after that they only apply the stream.
//
// Stream, eight values: head position, head rotation, aim position, aim rotation (world
// space), then the animator floats "Blend", "x", "y", "magnitude". Copies apply them at
// once. The avatar's root pose travels in a stream of its own (AvatarRootSync).
//
// Transform fields (mainCamera, AimTarget, head) are handles to the objects that carry
// those transforms, so they read as empty once the object is gone.
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class GameObject;
class NetworkView;
class Rigidbody;
namespace anim {
class Animator;
}
namespace audio {
class AudioListener;
}
namespace touch {
class FixedJoystick;
}
}  // namespace hw::engine

namespace hw::game {

class CustomCharacterController : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::anim::Animator> anim;
  engine::Ref<engine::Rigidbody> rig;
  engine::Ref<engine::GameObject> mainCamera;
  float jumpForce = 3.5f;
  float walkingSpeed = 2.0f;  // declared tunable; neither mode reads it
  float runningSpeed = 6.0f;
  float currentSpeed = 0.0f;
  float animationInterpolation = 1.0f;
  engine::Ref<engine::touch::FixedJoystick> fixedJoystick;
  float horizontal = 0.0f;
  float vertical = 0.0f;
  float lerpMultiplier = 7.0f;
  engine::Ref<engine::audio::AudioListener> myAL;
  engine::Ref<engine::GameObject> AimTarget;
  engine::Ref<engine::GameObject> head;
  engine::Ref<engine::NetworkView> PV;
  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::GameObject> player1, player2, player3, player4, player5, player6, player7, player8;
  engine::Ref<engine::GameObject> playerText;

  void Walk();
  void Run();
  void Jump();
  static void declare_methods(engine::MethodTable& t);

  void on_serialize_view(engine::NetStream& stream) override;
  // True when this client owns the avatar (or it has no view: a local, offline body).
  bool owned() const;

 protected:
  void on_created() override;
  void on_first_active() override;
  void update() override;
  void fixed_update() override;

 private:
  void set_body_layers(int layer);
};

}  // namespace hw::game
