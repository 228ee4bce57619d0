#include "game/comms/chat_panel.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"

namespace hw::game {

namespace {

void set_active(engine::Ref<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->set_active(on);
}

}  // namespace

void ChatPanel::chatOn() { show(true); }
void ChatPanel::chatOff() { show(false); }

void ChatPanel::show(bool open) {
  engine::GameObject* box = ChatsPanel.get();
  engine::ui::CanvasGroup* group = box ? box->get_component<engine::ui::CanvasGroup>() : nullptr;
  if (group) {
    group->alpha = open ? 1.0f : 0.0f;
    // An invisible box must not take taps meant for the look panel under it.
    group->blocks_raycasts = open;
    group->interactable = open;
  } else world().log().error(logcat::game, "ChatPanel on " + game_object().name() + ": ChatsPanel has no canvas group");
  set_active(buttonPause, !open);
  set_active(chat1, !open);
  set_active(chat2, open);
  set_active(voiceButton, !open);
}

}  // namespace hw::game
