#include "game/match/hiding.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/ui/event_system.hpp"
#include "game/match/local_avatar.hpp"

namespace hw::game {

using engine::GameObject;

namespace {
// The interface takes the press at that screen point: a control (a button, the stick), a
// menu's panel (the pause menu's backdrop, the death panel) or any other element that
// takes hits, except the touch look area, which stands for the world behind it.
bool interface_at(engine::World& w, engine::Vec2 at) {
  auto* events = engine::ui::EventSystem::of(w);
  GameObject* hit = events ? events->raycast(at) : nullptr;
  if (!hit) return false;
  for (GameObject* o = hit; o; o = o->parent())
    if (auto* look = o->get_component<engine::touch::TouchField>(); look && look->is_active_and_enabled()) return false;
  return true;
}

// A press that goes to the spot: one the interface takes is the interface's (a tap on Chat
// or Pause, or on the pause menu's backdrop, must not also hide or release the player).
bool press_for_the_spot(engine::World& w) {
  const engine::Input& input = w.input();
  if (input.mouse_button_down(0) && !interface_at(w, input.mouse_position())) return true;
  for (const engine::Touch& t : input.touches())
    if (t.phase == engine::TouchPhase::Began && !interface_at(w, t.position)) return true;
  return false;
}

void show(const engine::Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->set_active(on);
}
void play_at(engine::World& w, const engine::audio::ClipRef& clip, const engine::Component& where) {
  if (clip) engine::audio::AudioSource::play_clip_at_point(w, clip, where.transform().position());
}
}  // namespace

bool Hiding_System::counts(engine::Collider& other) {
  GameObject* root = player_root_of(other);
  if (!root || !is_local_object(*root)) return false;
  if (!Player) Player = root->ref();  // the avatar spawned after the spot was set up
  return root == Player.get();
}

void Hiding_System::on_first_active() {
  show(text, false);
  show(text2, false);
  show(HidingCamera, false);
  show(Player, true);
  activateTrigger = false;
}

void Hiding_System::on_trigger_enter(engine::Collider& other) {
  if (!counts(other)) return;
  activateTrigger = true;
  show(text, true);
  if (press_for_the_spot(world())) show(text, false);
}

void Hiding_System::on_trigger_exit(engine::Collider& other) {
  if (!counts(other)) return;
  activateTrigger = false;
  show(text, false);
}

void Hiding_System::update() {
  if (!activateTrigger || !press_for_the_spot(world())) return;
  if (!HidingCamera) world().log().error(logcat::game, "Hiding_System " + game_object().name() + ": no HidingCamera");
  // The exit half on the hiding view brings back the same avatar.
  if (GameObject* cam = HidingCamera.get())
    if (auto* exit = cam->get_component<Hiding_cam>(); exit && !exit->Player) exit->Player = Player;
  show(HidingCamera, true);
  show(Player, false);
  activateTrigger = false;
  show(text, false);
  show(text2, true);
  play_at(world(), Sound, *this);
}

void Hiding_cam::on_first_active() {
  show(HidingCamera, true);
  show(Player, false);
}

void Hiding_cam::on_enabled() { armed_frame_ = 0; }

void Hiding_cam::update() {
  // The press that hid the player is the one this view was switched on by: leaving takes a
  // later press.
  std::uint64_t frame = world().time().frame_count();
  if (armed_frame_ == 0) armed_frame_ = frame;
  if (frame == armed_frame_ || !press_for_the_spot(world())) return;
  show(text2, false);
  show(Player, true);
  show(HidingCamera, false);
  play_at(world(), Sound, *this);
  armed_frame_ = 0;
}

}  // namespace hw::game
