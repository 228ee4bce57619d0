#include "net/chat_client.hpp"

namespace hw::net {

namespace {
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;
}  // namespace

ChatClient::ChatClient(std::unique_ptr<ClientTransport> transport, ChatClientSettings settings, Logger log)
    : transport_(std::move(transport)), settings_(std::move(settings)), log_(std::move(log)) {}

ChatClient::~ChatClient() {
  if (transport_ && transport_->state() != LinkState::Disconnected) {
    transport_->disconnect();
    transport_->flush();
  }
}

bool ChatClient::connect() {
  if (state_ != ChatState::Disconnected) return true;
  if (!transport_->connect()) {
    log_.warning(logcat::chat_client, "could not start connecting to the chat service");
    return false;
  }
  welcomed_ = false;
  set_state(ChatState::Connecting);
  return true;
}

void ChatClient::disconnect() {
  if (state_ == ChatState::Disconnected) return;
  transport_->disconnect();
  transport_->flush();
  welcomed_ = false;
  set_state(ChatState::Disconnected);
}

void ChatClient::service() {
  transport_->service(*this);
  transport_->flush();
}

void ChatClient::set_state(ChatState s) {
  if (s == state_) return;
  state_ = s;
  if (listener_) listener_->on_chat_state(s);
}

void ChatClient::on_connected() {
  ChatHelloMsg hello{kProtocolVersion,  settings_.app_id,   settings_.app_version,
                     settings_.user_id, settings_.nickname, settings_.region};
  send_raw(hello);
}

void ChatClient::on_disconnected() {
  bool was = state_ != ChatState::Disconnected;
  welcomed_ = false;
  set_state(ChatState::Disconnected);
  if (was && listener_) listener_->on_chat_dropped(0, "connection lost");
}

void ChatClient::on_receive(std::uint8_t, ByteView bytes) {
  auto msg = decode_chat_server(bytes);
  if (!msg) {
    log_.warning(logcat::chat_client, "malformed message from the chat service: " + msg.error().what);
    return;
  }
  std::visit(Overloaded{[&](ChatWelcomeMsg& m) {
                          welcomed_ = true;
                          connection_id_ = m.connection_id;
                          display_name_ = m.display_name;
                          max_text_bytes_ = m.max_text_bytes;
                          set_state(ChatState::Connected);
                        },
                        [&](ChatSubscribedMsg& m) {
                          if (listener_) listener_->on_chat_subscribed(m.channel, m.subscribers);
                        },
                        [&](ChatUnsubscribedMsg& m) {
                          if (listener_) listener_->on_chat_unsubscribed(m.channel);
                        },
                        [&](ChatMessagesMsg& m) {
                          std::uint32_t& last = last_ids_[m.channel];
                          for (const ChatLine& l : m.lines) last = std::max(last, l.id);
                          if (listener_) listener_->on_chat_messages(m.channel, m.lines);
                        },
                        [&](ChatPrivateInMsg& m) {
                          if (listener_) listener_->on_chat_private(m.line, m.to_user);
                        },
                        [&](ChatUserSubscribedMsg& m) {
                          if (listener_) listener_->on_chat_user_subscribed(m.channel, m.user);
                        },
                        [&](ChatUserUnsubscribedMsg& m) {
                          if (listener_) listener_->on_chat_user_unsubscribed(m.channel, m.user);
                        },
                        [&](ChatErrorMsg& m) {
                          log_.info(logcat::chat_client, "chat service refused: " + m.message);
                          if (listener_) listener_->on_chat_error(m);
                        },
                        [&](DroppedMsg& m) {
                          log_.warning(logcat::chat_client, "dropped by the chat service: " + m.reason);
                          if (listener_) listener_->on_chat_dropped(m.code, m.reason);
                        }},
             *msg);
}

bool ChatClient::subscribe(const std::string& channel, std::uint32_t last_id, std::int32_t history) {
  if (!welcomed_) return false;
  send_raw(ChatSubscribeMsg{channel, last_id, history});
  return true;
}

bool ChatClient::unsubscribe(const std::string& channel) {
  if (!welcomed_) return false;
  send_raw(ChatUnsubscribeMsg{channel});
  return true;
}

std::uint32_t ChatClient::last_id(const std::string& channel) const {
  auto it = last_ids_.find(channel);
  return it == last_ids_.end() ? 0 : it->second;
}

void ChatClient::local_error(ChatOp op, std::int16_t c, const std::string& channel, const std::string& message) {
  if (listener_) listener_->on_chat_error(ChatErrorMsg{op, c, channel, message});
}

bool ChatClient::check_text(ChatOp op, const std::string& channel, const std::string& text) {
  if (!welcomed_) {
    local_error(op, code::kInvalidOperation, channel, "not connected to the chat service");
    return false;
  }
  if (text.empty() || text.size() > max_text_bytes_) {
    local_error(op, code::kInvalidArgument, channel,
                text.empty() ? "empty line" : "line over " + std::to_string(max_text_bytes_) + " bytes");
    return false;
  }
  return true;
}

bool ChatClient::publish(const std::string& channel, const std::string& text) {
  if (!check_text(ChatOp::Publish, channel, text)) return false;
  send_raw(ChatPublishMsg{channel, text});
  return true;
}

bool ChatClient::send_private(const std::string& to_user, const std::string& text) {
  if (!check_text(ChatOp::Private, "", text)) return false;
  send_raw(ChatPrivateMsg{to_user, text});
  return true;
}

void ChatClient::send_raw(const ChatClientMessage& msg) {
  encode(msg, scratch_);
  transport_->send(kChannelControl, scratch_);
}

}  // namespace hw::net
