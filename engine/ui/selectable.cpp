#include "engine/ui/selectable.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button_feedback.hpp"
#include "engine/ui/canvas.hpp"

namespace hw::engine::ui {

bool Selectable::is_interactable() const {
  return interactable && is_active_and_enabled() && group_state(game_object()).interactable;
}

void Button::press() {
  if (!is_interactable()) return;
  ++clicks_;
  if (const ButtonFeedback& fb = world().shared<ButtonFeedback>(); fb.click)
    audio::AudioSystem::of(world()).play_flat(fb.click, fb.volume);
  on_click.set_log(&world().log());
  on_click.invoke("Button '" + game_object().name() + "'");
}

void Button::on_pointer_click(const PointerEvent& e) {
  if (e.button == 0) press();
}

}  // namespace hw::engine::ui
