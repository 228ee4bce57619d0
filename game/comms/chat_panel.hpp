#pragma once
// ChatPanel: the buttons that show and hide the room chat. The chat box is hidden only by
// its canvas group's transparency, so the chat keeps receiving and trimming meanwhile.
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::game {

class ChatPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ChatsPanel;  // the chat box, with a canvas group
  engine::Ref<engine::GameObject> buttonPause;
  engine::Ref<engine::GameObject> chat1;  // shown while the chat is closed
  engine::Ref<engine::GameObject> chat2;  // shown while it is open
  engine::Ref<engine::GameObject> voiceButton;

  void chatOn();
  void chatOff();

  static void declare_methods(engine::MethodTable& t) {
    t.add("chatOn", &ChatPanel::chatOn);
    t.add("chatOff", &ChatPanel::chatOff);
  }

 private:
  void show(bool open);
};

}  // namespace hw::game
