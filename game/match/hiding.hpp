#pragma once
// Hiding spots: Hiding_System is the entry half (a prompt while the player stands in
// the spot, hide on a press), Hiding_cam the exit half on the hiding view (leave on a
// press). Hiding swaps the player for the spot's fixed camera. A press is the left mouse
// button or a finger landing where the interface does not take it (a button, a menu's
// panel); the touch look area stands for the world.
//
// In a room every avatar has a copy on every client. `Player` is this client's own
// avatar, set when it spawns, and only its colliders arm the spot: another player's
// copy walking in must not let this player hide by a press anywhere.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::game {

class Hiding_System : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Player;
  engine::Ref<engine::GameObject> HidingCamera;
  engine::audio::ClipRef Sound;
  engine::Ref<engine::GameObject> text;
  engine::Ref<engine::GameObject> text2;
  bool activateTrigger = false;

  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;

 protected:
  void on_first_active() override;
  void update() override;

 private:
  bool counts(engine::Collider& other);
};

class Hiding_cam : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Player;
  engine::Ref<engine::GameObject> HidingCamera;
  engine::audio::ClipRef Sound;
  engine::Ref<engine::GameObject> text2;

 protected:
  void on_enabled() override;
  void on_first_active() override;
  void update() override;

 private:
  std::uint64_t armed_frame_ = 0;
};

}  // namespace hw::game
