#include "game/comms/global_chat.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "game/comms/chat_connection.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

namespace {
const char* state_name(net::ChatState s) {
  switch (s) {
    case net::ChatState::Disconnected: return "Disconnected";
    case net::ChatState::Connecting: return "Connecting";
    case net::ChatState::Connected: return "Connected";
  }
  return "?";
}
}  // namespace

void GlobalChat::on_first_active() { start_client(); }

void GlobalChat::start_client() {
  userID = engine::NetworkSystem::of(world()).client().nickname();
  // The nickname field may not have run yet; the stored name is the same one.
  if (userID.empty()) userID = keys::get(world().prefs(), keys::kUsername);
  // The service knows a player by this name: without one there is nobody to speak as yet,
  // so the client waits (a first launch has no name until the nickname field makes one).
  if (userID.empty()) {
    if (!_waitLogged) world().log().info(logcat::game, "GlobalChat: waiting for a nickname before connecting");
    _waitLogged = true;
    return;
  }
  _started = true;

  auto& route = world().shared<ChatConnection>();
  std::unique_ptr<net::ClientTransport> transport;
  std::string error;
  if (route.transport) transport = route.transport(ServerConfig, kChatRegion);
  else transport = default_chat_transport(ServerConfig, kChatRegion, error);
  if (!transport) {
    world().log().warning(logcat::game, "GlobalChat: no link to the chat service: " + error);
    return;
  }
  net::ChatClientSettings cs{ServerConfig.app_id, ServerConfig.app_version, userID, userID, kChatRegion};
  chatClient = std::make_unique<net::ChatClient>(std::move(transport), std::move(cs));
  chatClient->set_listener(this);
  if (!chatClient->connect()) world().log().warning(logcat::game, "GlobalChat: could not start connecting");
}

void GlobalChat::update() {
  if (!_started) start_client();
  if (chatClient) chatClient->service();
}

void GlobalChat::on_disabled() {
  // Deactivating stops the cool-down routine; a send must not stay locked for good.
  ChatTime = false;
}

void GlobalChat::on_destroyed() {
  if (chatClient) {
    chatClient->set_listener(nullptr);
    chatClient->disconnect();
  }
}

void GlobalChat::SendButton() {
  engine::ui::InputField* field = textMessage.get();
  if (!field) {
    world().log().error(logcat::game, "GlobalChat on " + game_object().name() + ": textMessage is not set");
    return;
  }
  if (ChatTime || field->text().empty()) return;
  start_routine(CoolDown());
}

engine::Routine GlobalChat::CoolDown() {
  ChatTime = true;
  if (engine::ui::InputField* field = textMessage.get()) {
    if (chatClient) chatClient->publish(kGlobalChannel, field->text());
    field->set_text("");
  }
  co_await engine::wait_seconds(timeCoolDown);
  ChatTime = false;
}

void GlobalChat::on_chat_state(net::ChatState state) {
  world().log().info(logcat::game, std::string("GlobalChat: ") + state_name(state));
  if (state == net::ChatState::Connected) chatClient->subscribe(kGlobalChannel, 0, -1);
  else if (state == net::ChatState::Disconnected && chatClient) chatClient->unsubscribe(kGlobalChannel);
}

void GlobalChat::on_chat_messages(const std::string&, const std::vector<net::ChatLine>& lines) {
  engine::ui::Text* box = chatText.get();
  if (!box) {
    world().log().error(logcat::game, "GlobalChat on " + game_object().name() + ": chatText is not set");
    return;
  }
  std::string text = box->text();
  for (const net::ChatLine& l : lines) text += "\n" + l.sender + ": " + l.text;
  box->set_text(text);
}

void GlobalChat::on_chat_error(const net::ChatErrorMsg& error) {
  world().log().info(logcat::game, "GlobalChat: the chat service refused: " + error.message);
}

void GlobalChat::on_chat_dropped(std::int16_t code, const std::string& reason) {
  world().log().warning(logcat::game, "GlobalChat: off the chat service (" + std::to_string(code) + "): " + reason);
}

}  // namespace hw::game
