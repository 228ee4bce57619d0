#pragma once
// Small scripted components of the match level.
//
//   BoxColliderT      trap zone: 6 s after the local avatar enters, it is moved to the
//                     level's low ground at (65, -18, -167); other clients' avatars are
//                     ignored, so each client moves only its own
//   funpashalka       easter egg: 30 s in the zone starts the painting's animation
//                     ("isFun") on all clients ("playAnim"); leaving cancels the wait
//   TriggerSound      plays a sound once when "_FPSPlayer" enters
//   TriggerAnimSound  plays its animation and a sound once when "_FPSPlayer" enters
//   NightDay          turns the sun-and-moon pivot about its x axis every physics step
//   spotlightoff      switches the eight lamps off (DayOff) and on (DayOn)
//
// "_FPSPlayer" is a child collider that only the local avatar carries, so the one-shot
// triggers fire for this client's own player and not for another's copy.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class MethodTable;
}

namespace hw::game {

class BoxColliderT : public engine::Component {
 public:
  engine::Ref<engine::GameObject> player;

  void down();
  void on_trigger_enter(engine::Collider& other) override;
  static void declare_methods(engine::MethodTable& t);
};

class funpashalka : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::GameObject> kartina;

  void FunPashalka();
  void playAnim();
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
};

class TriggerSound : public engine::Component {
 public:
  engine::audio::ClipRef m_Sound;
  void on_trigger_enter(engine::Collider& other) override;
};

class TriggerAnimSound : public engine::Component {
 public:
  engine::audio::ClipRef m_Sound;
  void on_trigger_enter(engine::Collider& other) override;
};

class NightDay : public engine::Component {
 public:
  float Speed = 1.0f;  // degrees per second
  engine::Ref<engine::GameObject> PivotSunAndLuna;

 protected:
  void fixed_update() override;
};

class spotlightoff : public engine::Component {
 public:
  engine::Ref<engine::GameObject> light1, light2, light3, light4, light5, light6, light7, light8;
  void DayOff();
  void DayOn();
  static void declare_methods(engine::MethodTable& t);

 private:
  void set_all(bool on);
};

}  // namespace hw::game
