#pragma once
// The interface animations the scenes name, as clips with curves: what each state does to
// the object its animator sits on. Builders give an animator the controller and, where a
// clip fades, a canvas group on the same object (add_fade_group).
//
//   menu_canvas     "alphaa" and "isPlay" (bool isPlay): the menu fades out over 1 s and
//                   stops taking taps at once, while the next scene loads
//   menu_loader     "zatuhanie": the menu's buttons shrink a little and fade with it
//   modal_window    "Hidden" (start), "Modal Window In" (fades and grows in, takes taps),
//                   "Modal Window Out" (lets taps through at once, fades out); the window
//                   stays active so it can open again, so its child kModalWindowBack is
//                   what is switched: active exactly while the window is open (it carries
//                   what Escape does there, which a hidden window must not answer)
//   splash_brush    "Clear" (start), "Transition Out" (a dark veil comes over the screen
//                   behind the window and takes at once every tap that misses the window),
//                   "Transition In" (it lets taps through at once and clears)
//   death_panel     "Hidden" (start); bool isDie moves it to "Die": fades in over 1 s
//   voice_button    "voicechat" (transmission off: grey), "voicechat2" (on: green)
#include "engine/anim/animator.hpp"

namespace hw::engine {
class GameObject;
namespace ui {
class CanvasGroup;
}
}  // namespace hw::engine

namespace hw::game::clips {

// The child of a modal window that the window's clips switch on and off with it.
inline constexpr const char* kModalWindowBack = "WindowBack";

engine::anim::ControllerRef menu_canvas();
engine::anim::ControllerRef menu_loader();
engine::anim::ControllerRef modal_window();
engine::anim::ControllerRef splash_brush();
engine::anim::ControllerRef death_panel();
engine::anim::ControllerRef voice_button();

// The canvas group a fading clip drives (the object's own, or a new one).
engine::ui::CanvasGroup& add_fade_group(engine::GameObject& object);

}  // namespace hw::game::clips
