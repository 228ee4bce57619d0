#include "game/pause/pause_menus.hpp"

#include <utility>

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/canvas.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/core/back_key.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/equipment/equipment_names.hpp"
#include "game/lobby/menu_loader.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game {

namespace {

using engine::GameObject;
using engine::Ref;

void set_shown(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->set_active(on);
}

// The avatar's touch controls come with the local avatar, after the menus have started,
// and go with it: a field left unset in the scene is found by name when it is needed.
Ref<GameObject>& found(engine::World& w, Ref<GameObject>& field, std::string_view name) {
  if (!field)
    if (GameObject* o = w.find(name)) field = o->ref();
  return field;
}

// The camera device as the menus first saw it: free ("CanGrab") when the match began. A
// player who came in while somebody held it saw no free device; the held one is
// "DropGrab".
void find_camera_device(engine::World& w, Ref<GameObject>& cam1) {
  if (cam1) return;
  GameObject* o = w.find_with_tag(tags::kCanGrab);
  if (!o) o = w.find_with_tag(tags::kDropGrab);
  if (o) cam1 = o->ref();
}

// Keeps the equipment the local player holds out of the tap-to-drop gesture (paused) or
// gives it back: the drop ray looks for the tag "DropGrab" and for the held flashlight's
// collider.
void hold_equipment(engine::Component& menu, Ref<GameObject>& cam1, Ref<GameObject>& canLight,
                    Ref<engine::BoxCollider>& light_off, bool paused) {
  engine::World& w = menu.world();
  if (keys::get(w.prefs(), keys::kPickUpCamera, 0) == 1) {
    const std::string tag = paused ? "Untagged" : std::string(tags::kDropGrab);
    find_camera_device(w, cam1);
    // The holder shows its own in-hand copy of the device and hides the world one, so the
    // drop ray meets the copy: it carries the tag too.
    GameObject* in_hand = w.find(equipment_names::kCameraDeviceHand);
    if (GameObject* c = cam1.get()) c->set_tag(tag);
    if (in_hand) in_hand->set_tag(tag);
    if (!cam1 && !in_hand)
      w.log().error(logcat::game, menu.type_name() + " on " + menu.game_object().name() +
                                      ": the held camera device (tagged CanGrab or DropGrab) is not found");
  }
  if (keys::get(w.prefs(), keys::kPickUpLight, 0) == 1) {
    if (!canLight)
      if (GameObject* o = w.find_with_tag(tags::kDropLight)) canLight = o->ref();
    GameObject* l = canLight.get();
    auto* box = l ? l->get_component<engine::BoxCollider>() : nullptr;
    if (box) {
      box->set_enabled(!paused);
      if (paused) light_off = box->ref<engine::BoxCollider>();
    } else if (paused || !light_off) {
      w.log().error(logcat::game, menu.type_name() + " on " + menu.game_object().name() +
                                      ": the held flashlight (tagged DropLight, with a box collider) is not found");
    }
  }
  // A flashlight let go of while paused (its holder died) is no longer "held" on resuming,
  // yet its collider must not stay off: the next holder could never drop it.
  if (!paused)
    if (engine::BoxCollider* off = std::exchange(light_off, {}).get()) off->set_enabled(true);
}

// The night-vision toggle is there only while the device is held: it comes back only if
// the menu hid it.
bool hide_night_vision(engine::World& w, Ref<GameObject>& button) {
  GameObject* b = found(w, button, equipment_names::kNightVisionButton).get();
  if (!b || !b->active_self()) return false;
  b->set_active(false);
  return true;
}

void track_held_light(engine::World& w, Ref<GameObject>& canLight) {
  GameObject* o = w.find_with_tag(tags::kDropLight);
  canLight = o ? o->ref() : Ref<GameObject>();
}

}  // namespace

// ---- paauseMenu -----------------------------------------------------------------------------

void paauseMenu::declare_methods(engine::MethodTable& t) {
  t.add("PauseOn", &paauseMenu::PauseOn);
  t.add("continue", &paauseMenu::continue_);
  t.add("settings", &paauseMenu::settings_);
  t.add("settingsnazad", &paauseMenu::settingsnazad);
  t.add("settingg", &paauseMenu::settingg);
  t.add("DisconnectPlayer", &paauseMenu::DisconnectPlayer);
}

void paauseMenu::on_first_active() {
  find_camera_device(world(), cam1);
  if (!pp) world().log().error(logcat::game, "paauseMenu on " + game_object().name() + ": pp is not set");
}

void paauseMenu::fixed_update() { track_held_light(world(), canLight); }

void paauseMenu::update() {
  if (!world().input().key_down(BackKey::kKey)) return;
  // A screen opened over the match (the settings page, a chat panel) answers Escape first,
  // one screen a press; only with none open does Escape toggle the pause panel.
  auto& stack = world().shared<BackKeyStack>();
  const std::uint64_t frame = world().time().frame_count();
  if (stack.handled_frame == frame) return;
  for (auto& r : stack.open)
    if (r.get()) return;
  stack.handled_frame = frame;
  // A panel that the pause button opened has put the controls away and taken the held
  // items out of the drop gesture: closing it by Escape alone would leave the player
  // without them, so that Escape resumes as the resume button does.
  if (isPaused && controls_away_) {
    continue_();
    return;
  }
  isPaused = !isPaused;
  set_shown(pp, isPaused);
}

void paauseMenu::PauseOn() {
  controls_away_ = true;
  set_shown(pp, true);
  hold_equipment(*this, cam1, canLight, light_off_, true);
  set_shown(chatButton, false);
  isPaused = true;
  set_shown(found(world(), joystick, avatar_names::kFixedJoystick), false);
  set_shown(settiggg, false);
  set_shown(settings, false);
  set_shown(voiceButton, false);
  night_vision_hidden_ = hide_night_vision(world(), nightVisionButton) || night_vision_hidden_;
}

void paauseMenu::continue_() {
  controls_away_ = false;
  set_shown(pp, false);
  hold_equipment(*this, cam1, canLight, light_off_, false);
  set_shown(chatButton, true);
  isPaused = false;
  set_shown(found(world(), joystick, avatar_names::kFixedJoystick), true);
  set_shown(settiggg, true);
  set_shown(voiceButton, true);
  if (std::exchange(night_vision_hidden_, false)) set_shown(nightVisionButton, true);
}

void paauseMenu::settings_() {
  set_shown(menu, false);
  set_shown(settings123, true);
}

void paauseMenu::settingsnazad() {
  set_shown(menu, true);
  set_shown(settings123, false);
}

void paauseMenu::settingg() { set_shown(settings, true); }

void paauseMenu::DisconnectPlayer() {
  if (leaving_) return;
  leaving_ = true;
  world().log().info(logcat::game, "Leaving the match");
  // With no room to leave (the link already went) no notice will come: go at once.
  if (!leave_match_room(world())) back_to_menu();
}

void paauseMenu::on_left_room() { back_to_menu(); }

void paauseMenu::on_disconnected(net::DisconnectCause, int, const std::string&) {
  // A leave the player asked for that ends with the link instead of the room's answer has
  // still taken the player out of the room.
  if (leaving_) back_to_menu();
}

void paauseMenu::back_to_menu() {
  if (gone_) return;
  gone_ = true;
  destroy_room_manager(world());
  keys::set_flag(world().prefs(), keys::kExitSplashScreen);
  world().scenes().load(scene_index::kMenuName);
}

// ---- questionon -----------------------------------------------------------------------------

void questionon::declare_methods(engine::MethodTable& t) {
  t.add("PauseOn", &questionon::PauseOn);
  t.add("continue", &questionon::continue_);
}

void questionon::on_first_active() {
  find_camera_device(world(), cam1);
  GameObject* o = pp.get();
  if (!o || !o->get_component<engine::ui::CanvasGroup>())
    world().log().error(logcat::game, "questionon on " + game_object().name() + ": pp with a canvas group is not set");
}

void questionon::fixed_update() { track_held_light(world(), canLight); }

void questionon::PauseOn() {
  set_shown(pp, true);
  hold_equipment(*this, cam1, canLight, light_off_, true);
  set_shown(button1, false);
  set_shown(button2, true);
  isPaused = true;
  if (GameObject* o = pp.get())
    if (auto* g = o->get_component<engine::ui::CanvasGroup>()) {
      g->alpha = 1;
      g->interactable = true;
      g->blocks_raycasts = true;
      g->ignore_parent_groups = true;
    }
  set_shown(chatButton1, false);
  set_shown(chatButton2, false);
  set_shown(found(world(), panelSens, avatar_parts::kLookPanel), false);
  set_shown(found(world(), joystick, avatar_names::kFixedJoystick), false);
  set_shown(settings, false);
  set_shown(voiceButton, false);
  night_vision_hidden_ = hide_night_vision(world(), nightVisionButton) || night_vision_hidden_;
}

void questionon::continue_() {
  if (GameObject* o = pp.get())
    if (auto* g = o->get_component<engine::ui::CanvasGroup>()) {
      g->alpha = 0;
      g->interactable = false;
      g->blocks_raycasts = false;
      g->ignore_parent_groups = false;
    }
  set_shown(button1, true);
  set_shown(button2, false);
  hold_equipment(*this, cam1, canLight, light_off_, false);
  set_shown(chatButton1, true);
  isPaused = false;
  set_shown(found(world(), panelSens, avatar_parts::kLookPanel), true);
  set_shown(found(world(), joystick, avatar_names::kFixedJoystick), true);
  set_shown(settings, true);
  set_shown(voiceButton, true);
  if (std::exchange(night_vision_hidden_, false)) set_shown(nightVisionButton, true);
}

// ---- Ok, Ok1 ----------------------------------------------------------------------------------

void Ok::Close() {
  set_shown(settings, true);
  set_shown(menu, false);
  set_shown(stats, false);
}

void Ok1::Close() {
  set_shown(settings1, false);
  set_shown(menu1, true);
  set_shown(stats1, true);
}

// ---- fixedposition --------------------------------------------------------------------------

void fixedposition::on_first_active() {
  if (!BUTTONLIST) {
    world().log().error(logcat::game, "fixedposition on " + game_object().name() + ": BUTTONLIST is not set");
    return;
  }
  start_routine(relayout());
}

engine::Routine fixedposition::relayout() {
  co_await engine::wait_seconds(kDelay_s);
  set_shown(BUTTONLIST, false);
  set_shown(BUTTONLIST, true);
}

}  // namespace hw::game
