#pragma once
// The match's pause menus and their small panel switches.
//
// paauseMenu: the pause panel. Its button hides the on-screen controls and makes the held
// equipment deaf to the tap-to-drop gesture: the held camera device loses its "DropGrab"
// tag and the held flashlight's box collider goes off, so the drop ray finds nothing to
// drop; resuming gives both back. Escape only toggles the panel, except that it resumes
// from a panel the pause button opened (else the controls would stay away). It also takes the player
// out of the match: the leave step of the solo launcher (leave the room, offline mode off),
// and once the room service says the room is left, back to the scene "Menu".
//
// questionon: a second overlay of the same family that fades by its canvas group instead
// of being hidden, with an open and a close button that swap.
//
// Ok, Ok1: the two halves of a page switch (to the settings page, and back).
// fixedposition: switches a button list off and on again shortly after start, so that a
// list laid out before its parents had their size is laid out again.
//
// The match is not frozen while paused: only panels and input change.
#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/physics/collider.hpp"

namespace hw::game {

class paauseMenu : public engine::NetworkBehaviour {
 public:
  bool isPaused = false;
  engine::Ref<engine::GameObject> pp;        // the pause panel
  engine::Ref<engine::GameObject> settings;  // the settings panel
  engine::Ref<engine::GameObject> joystick;  // the on-screen joystick (the avatar's, found by name when unset)
  engine::Ref<engine::GameObject> settiggg;  // the settings button
  engine::Ref<engine::GameObject> chatButton;
  engine::Ref<engine::GameObject> menu;         // the pause menu's main page
  engine::Ref<engine::GameObject> settings123;  // the pause menu's settings page
  engine::Ref<engine::GameObject> voiceButton;
  engine::Ref<engine::GameObject> cam1;
  engine::Ref<engine::GameObject> canLight;
  // The held camera device's own HUD toggle, an on-screen control too (found by name).
  engine::Ref<engine::GameObject> nightVisionButton;

  void PauseOn();
  void continue_();  // "continue"
  void settings_();  // "settings": the settings page
  void settingsnazad();
  void settingg();
  // The pause menu's way out of the match (the leave step; see on_left_room).
  void DisconnectPlayer();

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
  void fixed_update() override;
  void update() override;
  void on_left_room() override;
  void on_disconnected(net::DisconnectCause cause, int code, const std::string& detail) override;

 private:
  void back_to_menu();
  engine::Ref<engine::BoxCollider> light_off_;  // the held flashlight's collider, while paused
  bool night_vision_hidden_ = false;
  bool controls_away_ = false;  // PauseOn ran and continue has not
  bool leaving_ = false;
  bool gone_ = false;
};

class questionon : public engine::Component {
 public:
  bool isPaused = false;
  engine::Ref<engine::GameObject> pp;  // the overlay, with a canvas group
  engine::Ref<engine::GameObject> settings;
  engine::Ref<engine::GameObject> joystick;
  engine::Ref<engine::GameObject> panelSens;  // the look panel (the avatar's, found by name when unset)
  engine::Ref<engine::GameObject> button1;    // the open button
  engine::Ref<engine::GameObject> button2;    // the close button
  engine::Ref<engine::GameObject> cam1;
  engine::Ref<engine::GameObject> canLight;
  engine::Ref<engine::GameObject> chatButton1;
  engine::Ref<engine::GameObject> chatButton2;
  engine::Ref<engine::GameObject> voiceButton;
  engine::Ref<engine::GameObject> nightVisionButton;  // as paauseMenu's

  void PauseOn();
  void continue_();  // "continue"

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
  void fixed_update() override;

 private:
  engine::Ref<engine::BoxCollider> light_off_;
  bool night_vision_hidden_ = false;
};

class Ok : public engine::Component {
 public:
  engine::Ref<engine::GameObject> menu;
  engine::Ref<engine::GameObject> stats;
  engine::Ref<engine::GameObject> settings;

  void Close();
  static void declare_methods(engine::MethodTable& t) { t.add("Close", &Ok::Close); }
};

class Ok1 : public engine::Component {
 public:
  engine::Ref<engine::GameObject> menu1;
  engine::Ref<engine::GameObject> settings1;
  engine::Ref<engine::GameObject> stats1;

  void Close();
  static void declare_methods(engine::MethodTable& t) { t.add("Close", &Ok1::Close); }
};

class fixedposition : public engine::Component {
 public:
  engine::Ref<engine::GameObject> BUTTONLIST;
  static constexpr float kDelay_s = 0.06f;

 protected:
  void on_first_active() override;

 private:
  engine::Routine relayout();
};

}  // namespace hw::game
