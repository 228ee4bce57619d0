#pragma once
// Death and revival of an avatar (one diepanel on every copy of every avatar).
//
//   die()           the owner's death step, bound to the avatar's health death notice:
//                   stores the place of death, hides the avatar's own canvas, turns the
//                   post-effects of death on, logs the nickname, and sends the three calls
//   SpawnDel        (all clients) removes the monster "Weeper(Clone)" and hides the canvas
//                   inside the avatar
//   PlayerDieText   (all clients, 0.01 s after) the avatar goes to the dead layer; the
//                   owner leaves the body "player5 1(Clone)" where it fell
//   DiePanel        (owner, 2 s after) the death panel "CanvasDie" shows (bool "isDie")
//   PlayerT         (all clients) back to the living layers; the owner revives: at the
//                   place of death, full health, the panel and the effects off, the body
//                   removed from the room
// A revival is asked for by the key "vozrd" (a finished video, a lucky chance zone); the
// owner's physics step sends "PlayerT" once per death while it is 1.
//
// The revived avatar keeps its damage receiver (its dead flag cleared and the health
// full again), so it can be hurt and die again; the owner's stream tells the others.
//
// The three calls are accepted only from the avatar's owner: another player cannot kill
// this player's screen, bring the body back, or remove the monster by naming them.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
class MethodTable;
class NetworkView;
class DamageReceiver;
namespace anim {
class Animator;
}
namespace ui {
class Canvas;
}
}  // namespace hw::engine

namespace hw::game {

class CustomCharacterController;
class MissionComplite;

class diepanel : public engine::Component {
 public:
  int i = 0;
  // Element 0 names the body template ("player5 1"), instantiated by its name.
  std::vector<std::string> AllCharacters;
  engine::Ref<engine::GameObject> postprocessing;
  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::anim::Animator> animator;
  engine::Ref<engine::NetworkView> PV;
  engine::Ref<CustomCharacterController> MyPlayer;
  bool vozrd = false;
  engine::Ref<MissionComplite> missionComplite;
  engine::Ref<engine::GameObject> deadPlayer5;

  void die();
  void SendNick();
  void DiePanel();
  void DisableFX();
  void PlayerDieText();
  void SpawnDel();
  void PlayerT();

  // True from die() until the owner's revival (this copy's view of it).
  bool is_dead() const { return dead_; }

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
  void on_first_active() override;
  void fixed_update() override;

 private:
  bool mine() const;
  bool from_owner(const char* call) const;
  void set_body_layers(int avatar_layer, int parts_layer);
  engine::ui::Canvas* player_canvas() const;
  bool dead_ = false;
};

// The object tagged "POSTFX", also when it is switched off (avatars made later find it so).
engine::GameObject* find_post_effects(engine::World& world);

// Binds the avatar's death entry points ("die", "DropGun", "DropCamDie", "DropLightDie",
// on whichever of its components declare them) to its receiver's death notice, once each.
void bind_death_steps(engine::DamageReceiver& receiver, engine::GameObject& avatar);

}  // namespace hw::game
