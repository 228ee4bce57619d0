#pragma once
// GlobalChat: talk with everybody who runs the game, in any room or none, on the chat
// service's public channel "globalChat". Every received line is appended to the message box
// as "\n{sender}: {text}"; the typed text is published, with a cool-down between two sends.
// The sender's own line shows when the service sends it back, like everyone else's.
//
// The client is created when the component starts and is stepped in its update, so every
// callback runs on the main thread. Problems reach the log only.
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "net/chat_client.hpp"
#include "net/room_client.hpp"

namespace hw::game {

inline constexpr const char* kGlobalChannel = "globalChat";
inline constexpr const char* kChatRegion = "eu";

class GlobalChat : public engine::Component, private net::ChatListener {
 public:
  std::unique_ptr<net::ChatClient> chatClient;
  std::string userID;
  engine::Ref<engine::ui::Text> chatText;
  engine::Ref<engine::ui::InputField> textMessage;
  float timeCoolDown = 5;
  bool ChatTime = false;
  // Where the service is: the room service's settings (application id, version, address).
  net::ClientSettings ServerConfig;

  // Bound to the send button.
  void SendButton();

  static void declare_methods(engine::MethodTable& t) { t.add("SendButton", &GlobalChat::SendButton); }

 protected:
  void on_first_active() override;
  void update() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  engine::Routine CoolDown();
  void start_client();
  bool _started = false;
  bool _waitLogged = false;

  void on_chat_state(net::ChatState state) override;
  void on_chat_messages(const std::string& channel, const std::vector<net::ChatLine>& lines) override;
  void on_chat_error(const net::ChatErrorMsg& error) override;
  void on_chat_dropped(std::int16_t code, const std::string& reason) override;
};

}  // namespace hw::game
