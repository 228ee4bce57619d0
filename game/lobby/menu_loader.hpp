#pragma once
// The main menu's buttons. MenuLoader: start (the menu fades out with a sound and the
// lobby loads exactly 1 s later) and exit. launcher2: solo play in offline mode (a room
// named "test" of one) and the one leave operation outside the lobby. A launcher2
// disconnects from the room service as soon as it starts, which ends a room that was not
// left; so it lives in the main menu.
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/canvas.hpp"

namespace hw::game {

class MenuLoader : public engine::Component {
 public:
  engine::Ref<engine::anim::Animator> anim;        // its own, taken when it starts
  engine::Ref<engine::anim::Animator> animtwo;     // set in the scene
  engine::audio::ClipRef din;                      // set in the scene
  engine::Ref<engine::audio::AudioSource> audio1;  // set in the scene; the start button stops it
  engine::Ref<engine::audio::AudioSource> audio;   // its own, taken when it starts

  void OnClickStart();
  void OnClickExit();
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;

 private:
  engine::Routine load_lobby();
};

class launcher2 : public engine::Component {
 public:
  engine::Ref<engine::ui::Canvas> canvas;    // set in the scene
  engine::Ref<engine::anim::Animator> anim;  // the canvas's animator, taken when it starts

  void StartGame();
  void ConnectStart();
  void DisconnectPlayer();
  // Delayed from StartGame: the match loading scene, through the room service.
  void LoadMatchLoading();
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
};

// The leave step of launcher2::DisconnectPlayer, for the match's pause menu too (a
// launcher2 there would disconnect as it starts): leave the room (become inactive), then
// switch offline mode off. False when there was no room to leave.
bool leave_match_room(engine::World& world);

// The solo room's name.
inline constexpr const char* kSoloRoomName = "test";

}  // namespace hw::game
