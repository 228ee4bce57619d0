#include "game/avatar/anim_sync.hpp"

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/scene/camera.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/core/tags.hpp"
#include "game/lobby/random.hpp"

namespace hw::game {

using namespace engine;
namespace p = anim_params;

// ---- animationPV -----------------------------------------------------------------------

void animationPV::on_serialize_view(NetStream& s) {
  // The writer sends 0 when there is no animator, so the stream holds one float either way. The
  // reader takes that float before it checks for an animator.
  anim::Animator* a = charAnim.get();
  if (s.is_writing()) {
    s.send_next(a ? a->get_float(p::kTurnAngle) : 0.0f);
    return;
  }
  float v = s.receive_float();
  if (!s.bad() && std::isfinite(v) && a) a->set_float(p::kTurnAngle, v);
}

// ---- turn buttons ----------------------------------------------------------------------

void TurnButtonBase::on_pointer_down(const PointerEvent&) {
  press = true;
  returning_ = false;
}

void TurnButtonBase::on_pointer_up(const PointerEvent&) {
  if (press) returning_ = true;
  press = false;
}

// Retries on each fixed step until the tagged object exists and has an Animator, since that object
// may appear after the button does.
void TurnButtonBase::fixed_update() {
  if (charAnim) return;
  if (GameObject* o = world().find_with_tag(tags::kCanLight))
    if (auto* a = o->get_component<anim::Animator>()) charAnim = a->ref<anim::Animator>();
}

bool TurnButtonBase::twin_held() const {
  const Transform* parent = transform().parent();
  if (!parent) return false;
  for (std::size_t i = 0; i < parent->child_count(); ++i) {
    auto* other = parent->child(i)->game_object().get_component<TurnButtonBase>();
    if (other && other != this && other->press && other->charAnim.get() == charAnim.get()) return true;
  }
  return false;
}

void TurnButtonBase::update() {
  anim::Animator* a = charAnim.get();
  if (!a) return;
  if (press) {
    animatorTurnAngle = held_target_;
    a->set_float(p::kTurnAngle, held_target_, kDampTime_s, world().time().delta_time());
    return;
  }
  animatorTurnAngle2 = 0.0f;
  // Released, a button eases the value back to 0 and then lets it be: a twin held on the
  // same animator (or the stream) owns it then.
  if (!returning_) return;
  if (twin_held()) {
    returning_ = false;
    return;
  }
  a->set_float(p::kTurnAngle, 0.0f, kDampTime_s, world().time().delta_time());
  if (std::fabs(a->get_float(p::kTurnAngle)) < kSettled) {
    a->set_float(p::kTurnAngle, 0.0f);
    returning_ = false;
  }
}

// ---- weepersyncanimation ---------------------------------------------------------------

void weepersyncanimation::on_created() {
  if (auto* v = game_object().get_component<NetworkView>()) PV = v->ref<NetworkView>();
  else world().log().error(logcat::game, "weepersyncanimation on '" + game_object().name() + "': no NetworkView");
}

void weepersyncanimation::on_first_active() {
  if (auto* a = game_object().get_component<anim::Animator>()) anim = a->ref<anim::Animator>();
  else world().log().error(logcat::game, "weepersyncanimation on '" + game_object().name() + "': no Animator");
}

void weepersyncanimation::on_serialize_view(NetStream& s) {
  anim::Animator* a = anim.get();
  if (s.is_writing()) {
    s.send_next(transform().position());
    s.send_next(transform().rotation());
    s.send_next(a ? a->get_bool(p::kTurnLeft) : false);
    s.send_next(a ? a->get_bool(p::kTurnRight) : false);
    for (auto name : {p::kSpeed, p::kAngularSpeed, p::kDirection}) s.send_next(a ? a->get_float(name) : 0.0f);
    return;
  }
  Vec3 pos = s.receive_vec3();
  Quat rot = s.receive_quat(quat_identity());
  bool left = s.receive_bool();
  bool right = s.receive_bool();
  float f[3];
  for (float& v : f) v = s.receive_float();
  // A NaN or infinite component makes the dot product non-finite, so one test covers a whole
  // vector. All values are read and checked before the first is stored, so a bad packet changes
  // nothing.
  bool finite = std::isfinite(glm::dot(pos, pos)) && std::isfinite(glm::dot(rot, rot));
  for (float v : f) finite = finite && std::isfinite(v);
  if (s.bad() || !finite) return;
  // The pose is kept in these fields and the transform is left alone here.
  realPosition = pos;
  realRotation = rot;
  if (a) {
    a->set_bool(p::kTurnLeft, left);
    a->set_bool(p::kTurnRight, right);
    a->set_float(p::kSpeed, f[0]);
    a->set_float(p::kAngularSpeed, f[1]);
    a->set_float(p::kDirection, f[2]);
  }
}

// ---- stepsound -------------------------------------------------------------------------

void stepsound::declare_methods(MethodTable& t) { t.add("Step", &stepsound::Step); }

void stepsound::on_created() {
  if (auto* src = game_object().get_component<audio::AudioSource>()) audioSource = src->ref<audio::AudioSource>();
  else world().log().error(logcat::game, "stepsound on '" + game_object().name() + "': no AudioSource");
}

void stepsound::Step() {
  audio::AudioSource* src = audioSource.get();
  if (!src) return;
  if (clips.empty()) {
    world().log().error(logcat::game, "stepsound on '" + game_object().name() + "': no clips");
    return;
  }
  int i = random_range(world(), 0, static_cast<int>(clips.size()));
  src->play_one_shot(clips[static_cast<std::size_t>(i)]);
}

// ---- billboard -------------------------------------------------------------------------

void billboard::update() {
  if (!cam) {
    if (auto* c = world().find_object_of_type<Camera>()) cam = c->ref<Camera>();
  }
  Camera* c = cam.get();
  if (!c) return;
  transform().look_at(c->transform().position());
  // The half turn about the label's own up axis leaves its opposite side towards the camera and
  // keeps the tilt from look_at.
  transform().rotate(vec::up, 180.0f, Space::Self);
}

}  // namespace hw::game
