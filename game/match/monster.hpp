#pragma once
// The hunting monster and the page hunt of a level.
//
//   monster         a navigation agent driven by a string-valued state machine: wander,
//                   look around, chase what its eyes see, kill with a death camera, start
//                   again; dies for good when the last page is found
//   player          on the local avatar: the monster's sight volume asks that monster to
//                   look, a page is collected
//   gameplayCanvas  the level's page counter and its text "Pages N/T"
//
// Room play. Each client runs the level's monsters on its own, and they hunt only this
// client's own avatar: a kill hides the hunted object and this client's main camera, so
// hunting another player's copy would hide it and blank this screen. A page found is
// told to the room by the buffered remote call "PageFound" (its object name), so every
// client removes it and counts it once, a late joiner included; its finder's client pays
// the page's coins at once (docs/economy.md).
//
// Open cases, decided here: with no active local avatar tagged "Player" (at start, or
// when "Inst" runs after a kill), or when no surface point lies within 20 of the wander
// point, the monster stays in "idle" and tries again next frame. A monster killed for
// good while frozen after a kill stays dead: the pending "Inst" does not bring it back.
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::engine {
class MethodTable;
}

namespace hw::game {

class player;

class monster : public engine::Component {
 public:
  engine::Ref<engine::GameObject> player;
  std::vector<engine::audio::ClipRef> footsounds;
  engine::Ref<engine::Transform> eyes;
  engine::Ref<engine::audio::AudioSource> growl;
  engine::Ref<engine::GameObject> deathCam;
  engine::Ref<engine::NavMeshAgent> nav;
  engine::Ref<engine::audio::AudioSource> sound;
  engine::Ref<engine::anim::Animator> anim;
  std::string state = "idle";
  bool alive = true;
  float wait = 0;
  bool highAlert = false;
  float alertness = 20;

  void checkSight();
  void death();
  void footstep(int num);
  void reset();
  void idlesearch();
  void Inst();

  bool dead_for_good() const { return dead_; }
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
  void update() override;

 private:
  engine::GameObject* find_player() const;
  hw::game::player* player_component() const;
  engine::Vec3 sight_point() const;
  void speed(float s);
  void kill();
  bool dead_ = false;
};

class player : public engine::Component {
 public:
  bool alive = true;

  void on_trigger_stay(engine::Collider& other) override;
};

class gameplayCanvas : public engine::Component {
 public:
  static gameplayCanvas* instance(engine::World& world);
  engine::Ref<engine::GameObject> directionalLight;
  std::vector<engine::Ref<monster>> monsters;
  engine::Ref<engine::ui::Text> txtPages;
  std::string pagesString;
  int pagesTotal = 4;
  int pagesFound = 0;
  // Pages this client's player picked up; each paid its finder at once (docs/economy.md).
  int pagesFoundHere = 0;

  void updateCanvas();
  void findPage();
  // A page touched by the local avatar: told to the room (buffered), counted once.
  void report_page(engine::GameObject& page);
  void PageFound(std::string page_name);

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
  void on_first_active() override;
};

}  // namespace hw::game
