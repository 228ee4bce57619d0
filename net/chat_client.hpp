#pragma once
// The chat service's client: connects with the application id and version, the user id and
// the chat region; subscribes to channels (with the last message id it saw and how much
// history to replay), publishes, sends private lines. Every callback runs inside service(),
// on the thread that calls it: the game calls it once a frame in its network step.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/log_categories.hpp"
#include "net/transport.hpp"
#include "net/wire.hpp"

namespace hw::net {

// The chat service listens next to the room service: on the room port plus this.
inline constexpr std::uint16_t kChatPortOffset = 1;

enum class ChatState { Disconnected, Connecting, Connected };

struct ChatClientSettings {
  std::string app_id = "hushwood";
  std::string app_version;
  std::string user_id;
  std::string nickname;  // empty: the service shows "Player<id>"
  std::string region;
};

// ---- callbacks ----
class ChatListener {
 public:
  virtual ~ChatListener() = default;
  virtual void on_chat_state(ChatState) {}
  // Replayed history on subscribe, then each live line, oldest first.
  virtual void on_chat_messages(const std::string& /*channel*/, const std::vector<ChatLine>&) {}
  virtual void on_chat_private(const ChatLine&, const std::string& /*to_user*/) {}
  virtual void on_chat_subscribed(const std::string& /*channel*/, const std::vector<std::string>& /*subscribers*/) {}
  virtual void on_chat_unsubscribed(const std::string& /*channel*/) {}
  virtual void on_chat_user_subscribed(const std::string& /*channel*/, const std::string& /*user*/) {}
  virtual void on_chat_user_unsubscribed(const std::string& /*channel*/, const std::string& /*user*/) {}
  // A refused request: over the rate, too long, not subscribed, a second hello.
  virtual void on_chat_error(const ChatErrorMsg&) {}
  // The service dropped us (code and reason from it), or the link went.
  virtual void on_chat_dropped(std::int16_t /*code*/, const std::string& /*reason*/) {}
};

class ChatClient final : private ClientTransport::Handler {
 public:
  ChatClient(std::unique_ptr<ClientTransport> transport, ChatClientSettings settings, Logger log = Logger::silent());
  ~ChatClient() override;

  void set_listener(ChatListener* listener) { listener_ = listener; }

  // ---- connection ----
  bool connect();
  void disconnect();
  void service();  // the per-frame step: network in, callbacks, network out
  ChatState state() const { return state_; }
  std::uint32_t connection_id() const { return connection_id_; }
  const std::string& display_name() const { return display_name_; }
  const ChatClientSettings& settings() const { return settings_; }

  // ---- channels ----
  // history: how many kept lines to replay (-1: all kept, 0: none); last_id: replay only
  // lines after it. resubscribe() passes the last id this client saw on the channel.
  bool subscribe(const std::string& channel, std::uint32_t last_id = 0, std::int32_t history = -1);
  bool unsubscribe(const std::string& channel);
  std::uint32_t last_id(const std::string& channel) const;
  // False (and an error callback) when not connected or the line is empty or too long.
  bool publish(const std::string& channel, const std::string& text);
  bool send_private(const std::string& to_user, const std::string& text);

  // For tests of the server's trust: any message, sent as is.
  void send_raw(const ChatClientMessage& msg);

 private:
  void on_connected() override;
  void on_receive(std::uint8_t channel, ByteView bytes) override;
  void on_disconnected() override;
  void set_state(ChatState s);
  bool check_text(ChatOp op, const std::string& channel, const std::string& text);
  void local_error(ChatOp op, std::int16_t code, const std::string& channel, const std::string& message);

  std::unique_ptr<ClientTransport> transport_;
  ChatClientSettings settings_;
  Logger log_;
  ChatListener* listener_ = nullptr;
  ChatState state_ = ChatState::Disconnected;
  bool welcomed_ = false;
  std::uint32_t connection_id_ = 0;
  std::string display_name_;
  std::size_t max_text_bytes_ = WireLimits::kMaxString;
  std::map<std::string, std::uint32_t> last_ids_;
  Bytes scratch_;
};

}  // namespace hw::net
