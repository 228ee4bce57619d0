#pragma once
// ChatManager: the room chat of a match. A line is typed into an input field and sent to
// every client of the room, the sender included, by the remote call "RPC_AddNewMessage";
// the text box shows the latest lines. It is talk for the moment: the whole list goes ten
// seconds after the last received line, and when the client is not in a room.
//
// The text box is rebuilt at most twice a second, not on every message: a burst of lines
// costs one rebuild.
#include <string>
#include <vector>

#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"

namespace hw::game {

class ChatManager : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::NetworkView> _view;
  engine::Ref<engine::ui::InputField> ChatInput;
  engine::Ref<engine::ui::Text> ChatContent;
  std::vector<std::string> _messages;  // oldest first
  float _buildDelay = 0;               // engine time before which the box is not rebuilt
  int _maximumMessages = 10;
  float timer = 0;  // seconds since the last received line
  std::string language;

  // Bound to the send button; Return and keypad Enter do the same.
  void SubmitChat();
  void SendChat(const std::string& msg);
  void RPC_AddNewMessage(const std::string& msg);
  void BuildChatContents();

  static void declare_methods(engine::MethodTable& t) {
    t.add("SubmitChat", &ChatManager::SubmitChat);
    t.add("SendChat", &ChatManager::SendChat);
    t.add("RPC_AddNewMessage", &ChatManager::RPC_AddNewMessage).remote_call();
    t.add("BuildChatContents", &ChatManager::BuildChatContents);
  }

  // The greeting the list starts with, by interface language ("" for none).
  static std::string greeting(const std::string& language);

 protected:
  void on_created() override;
  void on_first_active() override;
  void update() override;
  // The server operator's lines come in as system lines of the same list.
  void on_server_notice(const std::string& text) override;
};

}  // namespace hw::game
