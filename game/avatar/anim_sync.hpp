#pragma once
// Animation sync and single animator values.
//
//   animationPV          streams "turnAngle" from the owner to the copies
//   animturnleft         held button: "turnAngle" damps toward -10, back to 0 on release
//   carPlayer            its twin, toward +10
//   weepersyncanimation  streams the monster's pose and five animator values
//   stepsound            Step(): one random footstep, called by walk animation events
//   billboard            keeps a label facing the camera
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class Camera;
class NetworkView;
namespace anim {
class Animator;
}
namespace audio {
class AudioSource;
}
}  // namespace hw::engine

namespace hw::game {

class animationPV : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::anim::Animator> charAnim;
  void on_serialize_view(engine::NetStream& stream) override;
};

// The two turn buttons differ only in their target while held (see animturnleft and
// carPlayer). A released button eases "turnAngle" back to 0 and then stops writing it, so
// the twin beside it (same parent, same animator) can turn the other way while held
// instead of being pulled back to 0 every frame by the released one.
class TurnButtonBase : public engine::Component {
 public:
  engine::Ref<engine::anim::Animator> charAnim;
  float animatorTurnAngle = 0.0f;
  float animatorTurnAngle2 = 0.0f;
  bool press = false;

  static constexpr float kDampTime_s = 0.25f;
  static constexpr float kSettled = 0.01f;  // back at rest below this

  void on_pointer_down(const engine::PointerEvent& e) override;
  void on_pointer_up(const engine::PointerEvent& e) override;

 protected:
  explicit TurnButtonBase(float held_target) : animatorTurnAngle2(held_target), held_target_(held_target) {}
  void fixed_update() override;
  void update() override;

 private:
  bool twin_held() const;
  float held_target_;
  bool returning_ = false;
};

class animturnleft : public TurnButtonBase {
 public:
  animturnleft() : TurnButtonBase(-10.0f) {}
};

class carPlayer : public TurnButtonBase {
 public:
  carPlayer() : TurnButtonBase(10.0f) {}
};

class weepersyncanimation : public engine::NetworkBehaviour {
 public:
  engine::Vec3 realPosition{0, 0, 0};
  engine::Quat realRotation{1, 0, 0, 0};
  engine::Ref<engine::anim::Animator> anim;
  engine::Ref<engine::NetworkView> PV;

  void on_serialize_view(engine::NetStream& stream) override;

 protected:
  void on_created() override;
  void on_first_active() override;
};

class stepsound : public engine::Component {
 public:
  std::vector<engine::audio::ClipRef> clips;
  engine::Ref<engine::audio::AudioSource> audioSource;

  void Step();
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
};

class billboard : public engine::Component {
 public:
  engine::Ref<engine::Camera> cam;

 protected:
  void update() override;
};

}  // namespace hw::game
