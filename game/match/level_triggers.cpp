#include "game/match/level_triggers.hpp"

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/core/tags.hpp"
#include "game/match/local_avatar.hpp"
#include "game/match/match_names.hpp"

namespace hw::game {

using engine::GameObject;

// ---- BoxColliderT ---------------------------------------------------------------------------

void BoxColliderT::declare_methods(engine::MethodTable& t) { t.add("down", &BoxColliderT::down); }

void BoxColliderT::on_trigger_enter(engine::Collider& other) {
  GameObject& o = other.game_object();
  if (!o.compare_tag(tags::kPlayer) || !is_local_object(o)) return;
  player = o.ref();
  invoke("down", 6.0f);
}

void BoxColliderT::down() {
  GameObject* p = player.get();
  if (!p) return;
  p->transform().set_position({match_names::kTrapX, match_names::kTrapY, match_names::kTrapZ});
  if (auto* body = p->get_component<engine::Rigidbody>()) body->set_velocity(engine::Vec3(0));
}

// ---- funpashalka ----------------------------------------------------------------------------

void funpashalka::declare_methods(engine::MethodTable& t) {
  t.add("FunPashalka", &funpashalka::FunPashalka);
  t.add(std::string(match_names::kPlayAnimCall), &funpashalka::playAnim).remote_call();
}

void funpashalka::on_first_active() {
  if (GameObject* k = world().find_with_tag(match_names::kPaintingTag)) kartina = k->ref();
  else world().log().error(logcat::game, "funpashalka: no object tagged \"Mission3\"");
}

void funpashalka::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag(tags::kPlayer)) return;
  invoke("FunPashalka", 30.0f);
}

void funpashalka::on_trigger_exit(engine::Collider& other) {
  if (!other.game_object().compare_tag(tags::kPlayer)) return;
  cancel_invoke("FunPashalka");
}

void funpashalka::FunPashalka() {
  if (engine::NetworkView* v = view()) v->rpc(std::string(match_names::kPlayAnimCall), net::Target::All);
}

void funpashalka::playAnim() {
  GameObject* k = kartina.get();
  auto* a = k ? k->get_component<engine::anim::Animator>() : nullptr;
  if (!a) {
    world().log().error(logcat::game, "funpashalka: the painting has no animator");
    return;
  }
  a->set_bool(match_names::kIsFun, true);
}

// ---- one-shot triggers ----------------------------------------------------------------------

namespace {
// Fires once: the trigger's own collider goes off before anything else happens.
bool fire_once(engine::Component& self, engine::Collider& other) {
  if (other.game_object().name() != match_names::kFpsPlayer) return false;
  bool armed = false;
  for (engine::Collider* c : self.game_object().get_components<engine::Collider>())
    if (c->is_trigger() && c->enabled()) {
      c->set_enabled(false);
      armed = true;
    }
  return armed;
}
}  // namespace

void TriggerSound::on_trigger_enter(engine::Collider& other) {
  if (!fire_once(*this, other)) return;
  if (m_Sound) engine::audio::AudioSource::play_clip_at_point(world(), m_Sound, transform().position());
}

void TriggerAnimSound::on_trigger_enter(engine::Collider& other) {
  if (!fire_once(*this, other)) return;
  if (auto* a = game_object().get_component<engine::anim::Animation>()) a->play();
  else world().log().error(logcat::game, "TriggerAnimSound: no animation on " + game_object().name());
  if (m_Sound) engine::audio::AudioSource::play_clip_at_point(world(), m_Sound, transform().position());
  else world().log().error(logcat::game, "TriggerAnimSound: Sound not specified for - " + game_object().name());
}

// ---- NightDay, spotlightoff -----------------------------------------------------------------

void NightDay::fixed_update() {
  GameObject* pivot = PivotSunAndLuna.get();
  if (!pivot) return;
  pivot->transform().rotate(engine::vec::right, Speed * world().time().delta_time(), engine::Space::Self);
}

void spotlightoff::declare_methods(engine::MethodTable& t) {
  t.add("DayOff", &spotlightoff::DayOff);
  t.add("DayOn", &spotlightoff::DayOn);
}

void spotlightoff::set_all(bool on) {
  for (auto* l : {&light1, &light2, &light3, &light4, &light5, &light6, &light7, &light8}) {
    if (GameObject* g = l->get()) g->set_active(on);
    else world().log().error(logcat::game, "spotlightoff: a lamp is not set");
  }
}

void spotlightoff::DayOff() { set_all(false); }
void spotlightoff::DayOn() { set_all(true); }

}  // namespace hw::game
