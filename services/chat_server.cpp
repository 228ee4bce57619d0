#include "services/chat_server.hpp"

#include <algorithm>

#include "services/printable.hpp"

namespace hw::services {

using namespace hw::net;

namespace {
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

ChatLine to_line(const ChatMessage& m) {
  return ChatLine{static_cast<std::uint32_t>(m.seq), m.sender, m.sender_name, m.text};
}
std::size_t line_bytes(const ChatLine& l) { return 16 + l.sender.size() + l.sender_name.size() + l.text.size(); }
}  // namespace

ChatServer::ChatServer(ServerTransport& transport, ChatChannels& channels, ChatServerSettings settings, Logger log)
    : transport_(transport), channels_(channels), settings_(std::move(settings)), log_(std::move(log)) {
  settings_.max_text_bytes = std::min(settings_.max_text_bytes, WireLimits::kMaxString);
  channels_.set_delivery([this](const ChatMessage& m) { on_delivered(m); });
}

ChatServer::~ChatServer() { channels_.set_delivery({}); }

void ChatServer::tick(double now_s, int wait_ms) {
  now_s_ = now_s;
  transport_.service(*this, wait_ms);
  channels_.poll(now_s);
  if (now_s_ >= next_sweep_s_) {
    next_sweep_s_ = now_s_ + 1;
    for (auto& [id, p] : peers_)
      if (!p.welcomed && !p.dropping && now_s_ - p.connected_s > settings_.hello_timeout_s)
        drop(id, p, code::kProtocolViolation, "no hello in time");
  }
  transport_.flush();
}

void ChatServer::shutdown() {
  for (auto& [id, p] : peers_)
    if (!p.dropping) drop(id, p, code::kShuttingDown, "shutting down");
  transport_.flush();
}

ChatServerStats ChatServer::stats() const {
  ChatServerStats s = stats_;
  s.peers = peers_.size();
  return s;
}

void ChatServer::on_connect(PeerId id, const std::string& address) {
  Peer& p = peers_[id];
  p.address = address;
  p.connected_s = now_s_;
  p.messages = TokenBucket(settings_.messages_per_s, settings_.message_burst, now_s_);
  p.publishes = TokenBucket(settings_.publish_per_s, settings_.publish_burst, now_s_);
}

void ChatServer::on_disconnect(PeerId id, bool) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& p = it->second;
  std::set<std::string> channels = p.channels;
  for (const std::string& c : channels) on_unsubscribe(id, p, c, false);
  if (p.welcomed) {
    auto u = users_.find(p.user_id);
    if (u != users_.end() && u->second == id) users_.erase(u);
  }
  peers_.erase(it);
}

void ChatServer::on_receive(PeerId id, std::uint8_t, ByteView bytes) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second.dropping) return;
  Peer& p = it->second;
  if (bytes.size() > settings_.max_message_bytes) {
    drop(id, p, code::kMalformed, "message of " + std::to_string(bytes.size()) + " bytes over the limit");
    return;
  }
  if (!p.messages.take(now_s_)) {
    drop(id, p, code::kRateLimited,
         "over " + std::to_string(static_cast<int>(settings_.messages_per_s)) + " messages per second");
    return;
  }
  auto msg = decode_chat_client(bytes);
  if (!msg) {
    drop(id, p, code::kMalformed, "malformed message: " + msg.error().what);
    return;
  }
  if (!p.welcomed) {
    if (auto* hello = std::get_if<ChatHelloMsg>(&*msg)) on_hello(id, p, *hello);
    else drop(id, p, code::kProtocolViolation, "message before hello");
    return;
  }
  std::visit(
      Overloaded{[&](ChatHelloMsg& m) {
                   // The connection's user id is fixed at its hello: a second one would let
                   // a client speak as someone else.
                   error(id, p, ChatOp::Connect, code::kInvalidOperation, "",
                         "already connected as " + p.user_id + "; refused to become " + m.user_id);
                 },
                 [&](ChatSubscribeMsg& m) { on_subscribe(id, p, m); },
                 [&](ChatUnsubscribeMsg& m) {
                   if (p.channels.count(m.channel)) on_unsubscribe(id, p, m.channel, true);
                 },
                 [&](ChatPublishMsg& m) { on_publish(id, p, m); }, [&](ChatPrivateMsg& m) { on_private(id, p, m); }},
      *msg);
}

bool ChatServer::valid_name(const std::string& s, std::size_t cap) const {
  return !s.empty() && s.size() <= cap && !has_control_characters(s);
}

void ChatServer::on_hello(PeerId id, Peer& p, const ChatHelloMsg& m) {
  if (m.protocol != kProtocolVersion)
    return drop(id, p, code::kVersionMismatch,
                "protocol " + std::to_string(m.protocol) + ", server speaks " + std::to_string(kProtocolVersion));
  if (m.app_id != settings_.app_id) return drop(id, p, code::kAppMismatch, "unknown application");
  if (!settings_.app_version.empty() && m.app_version != settings_.app_version)
    return drop(id, p, code::kAppMismatch, "application version " + m.app_version + " not served");
  if (!settings_.regions.empty() &&
      std::find(settings_.regions.begin(), settings_.regions.end(), m.region) == settings_.regions.end())
    return drop(id, p, code::kInvalidArgument, "chat region " + m.region + " not served here");
  if (!valid_name(m.user_id, settings_.max_user_id_bytes)) return drop(id, p, code::kInvalidArgument, "bad user id");
  if (m.nickname.size() > settings_.max_nickname_bytes || has_control_characters(m.nickname))
    return drop(id, p, code::kInvalidArgument, "bad nickname");
  if (users_.count(m.user_id)) return drop(id, p, code::kInvalidOperation, "user id already connected");
  if (users_.size() >= settings_.max_peers) return drop(id, p, code::kServerFull, "server full");
  p.welcomed = true;
  p.id = next_id_++;
  p.user_id = m.user_id;
  p.name = m.nickname.empty() ? "Player" + std::to_string(p.id) : m.nickname;
  users_[p.user_id] = id;
  send(id, ChatWelcomeMsg{kProtocolVersion, p.id, p.name, static_cast<std::uint16_t>(settings_.max_text_bytes)});
  if (log_.enabled(LogLevel::Debug)) log_.debug(logcat::chat_server, who(p) + " connected");
}

void ChatServer::on_subscribe(PeerId id, Peer& p, const ChatSubscribeMsg& m) {
  if (!valid_name(m.channel, settings_.max_channel_bytes))
    return error(id, p, ChatOp::Subscribe, code::kInvalidArgument, "", "bad channel name");
  bool fresh = !p.channels.count(m.channel);
  if (fresh && p.channels.size() >= settings_.max_channels_per_user)
    return error(id, p, ChatOp::Subscribe, code::kInvalidOperation, m.channel,
                 "at most " + std::to_string(settings_.max_channels_per_user) + " channels");
  p.channels.insert(m.channel);
  channels_.subscribe(m.channel, p.user_id);

  ChatSubscribedMsg sub{m.channel, {}};
  for (const std::string& u : channels_.subscribers(m.channel)) {
    auto it = users_.find(u);
    if (it != users_.end())
      if (auto pit = peers_.find(it->second); pit != peers_.end()) sub.subscribers.push_back(pit->second.name);
  }
  send(id, sub);
  if (fresh) send_channel(m.channel, ChatUserSubscribedMsg{m.channel, p.name}, id);

  // Lines published meanwhile wait for the replay (a shared store answers later).
  p.replaying[m.channel];
  std::weak_ptr<int> alive = alive_;
  channels_.history(m.channel, m.last_id, [this, alive, id, m](bool ok, std::vector<ChatMessage> kept) {
    if (!alive.expired()) on_history(id, m, ok, std::move(kept));
  });
}

void ChatServer::on_history(PeerId id, const ChatSubscribeMsg& m, bool ok, std::vector<ChatMessage> kept) {
  auto pit = peers_.find(id);
  if (pit == peers_.end() || pit->second.dropping) return;
  Peer& p = pit->second;
  auto rit = p.replaying.find(m.channel);
  if (rit == p.replaying.end()) return;  // unsubscribed meanwhile
  std::vector<ChatLine> live = std::move(rit->second);
  p.replaying.erase(rit);
  if (!ok) error(id, p, ChatOp::Subscribe, code::kDirectoryUnavailable, m.channel, "chat history unavailable");
  if (m.history >= 0 && kept.size() > static_cast<std::size_t>(m.history))
    kept.erase(kept.begin(), kept.end() - m.history);
  std::uint64_t last = m.last_id;
  ChatMessagesMsg out{m.channel, {}};
  std::size_t bytes = 0;
  auto add = [&](ChatLine l) {
    if (!out.lines.empty() &&
        (bytes + line_bytes(l) > settings_.replay_chunk_bytes || out.lines.size() == kMaxChatLines)) {
      send(id, out);
      out.lines.clear();
      bytes = 0;
    }
    bytes += line_bytes(l);
    out.lines.push_back(std::move(l));
  };
  for (const ChatMessage& cm : kept) {
    last = std::max<std::uint64_t>(last, cm.seq);
    add(to_line(cm));
  }
  if (!out.lines.empty()) send(id, out);
  // Then what came live while the history was on its way, each line once.
  for (ChatLine& l : live)
    if (l.id > last) send(id, ChatMessagesMsg{m.channel, {std::move(l)}});
}

void ChatServer::on_delivered(const ChatMessage& m) {
  ChatLine line = to_line(m);
  std::vector<PeerId> to;
  for (const std::string& u : channels_.subscribers(m.channel)) {
    auto it = users_.find(u);
    if (it == users_.end()) continue;
    auto pit = peers_.find(it->second);
    if (pit == peers_.end() || pit->second.dropping || !pit->second.channels.count(m.channel)) continue;
    if (auto r = pit->second.replaying.find(m.channel); r != pit->second.replaying.end()) r->second.push_back(line);
    else to.push_back(it->second);
  }
  if (to.empty()) return;
  encode(ChatServerMessage(ChatMessagesMsg{m.channel, {std::move(line)}}), scratch_);
  transport_.send_many(to, kChannelControl, scratch_);
}

void ChatServer::on_unsubscribe(PeerId id, Peer& p, const std::string& channel, bool tell_self) {
  p.channels.erase(channel);
  p.replaying.erase(channel);
  channels_.unsubscribe(channel, p.user_id);
  if (tell_self) send(id, ChatUnsubscribedMsg{channel});
  send_channel(channel, ChatUserUnsubscribedMsg{channel, p.name}, id);
}

bool ChatServer::valid_text(PeerId id, Peer& p, ChatOp op, const std::string& channel, const std::string& text) {
  if (text.empty()) {
    error(id, p, op, code::kInvalidArgument, channel, "empty line");
    return false;
  }
  if (text.size() > settings_.max_text_bytes) {
    error(id, p, op, code::kInvalidArgument, channel,
          "line over " + std::to_string(settings_.max_text_bytes) + " bytes");
    return false;
  }
  if (!p.publishes.take(now_s_)) {
    error(id, p, op, code::kRateLimited, channel,
          "over " + std::to_string(settings_.publish_per_s) + " lines per second; line not sent");
    return false;
  }
  return true;
}

void ChatServer::on_publish(PeerId id, Peer& p, const ChatPublishMsg& m) {
  if (!p.channels.count(m.channel))
    return error(id, p, ChatOp::Publish, code::kInvalidOperation, m.channel, "not subscribed to the channel");
  if (!valid_text(id, p, ChatOp::Publish, m.channel, m.text)) return;
  if (!channels_.publish(m.channel, p.user_id, m.text, p.name))
    return error(id, p, ChatOp::Publish, code::kDirectoryUnavailable, m.channel, "chat unavailable; line not sent");
  ++stats_.published;
}

void ChatServer::on_private(PeerId id, Peer& p, const ChatPrivateMsg& m) {
  auto it = users_.find(m.to_user);
  if (it == users_.end()) return error(id, p, ChatOp::Private, code::kInvalidArgument, "", "no such user online");
  if (!valid_text(id, p, ChatOp::Private, "", m.text)) return;
  ChatPrivateInMsg out{ChatLine{0, p.user_id, p.name, m.text}, m.to_user};
  send(it->second, out);
  if (it->second != id) send(id, out);
}

void ChatServer::error(PeerId id, Peer& p, ChatOp op, std::int16_t c, const std::string& channel,
                       const std::string& message) {
  ++stats_.refused;
  if (lines_.allow(now_s_) && log_.enabled(LogLevel::Info))
    log_.info(logcat::chat_server, "refused " + who(p) + ": " + printable(message, 160));
  send(id, ChatErrorMsg{op, c, channel, message});
}

void ChatServer::drop(PeerId id, Peer& p, std::int16_t c, const std::string& reason) {
  if (p.dropping) return;
  p.dropping = true;
  ++stats_.dropped_peers;
  if (lines_.allow(now_s_)) log_.info(logcat::chat_server, "dropped " + who(p) + ": " + printable(reason, 160));
  // Before a hello, say no more than a short code: the address may be forged.
  send(id, DroppedMsg{c, p.welcomed ? reason : std::string()});
  transport_.disconnect(id);
}

void ChatServer::send(PeerId id, const ChatServerMessage& msg) {
  encode(msg, scratch_);
  transport_.send(id, kChannelControl, scratch_);
}

void ChatServer::send_channel(const std::string& channel, const ChatServerMessage& msg, PeerId except) {
  std::vector<PeerId> to;
  for (const std::string& u : channels_.subscribers(channel)) {
    auto it = users_.find(u);
    if (it != users_.end() && it->second != except) to.push_back(it->second);
  }
  if (to.empty()) return;
  encode(msg, scratch_);
  transport_.send_many(to, kChannelControl, scratch_);
}

std::string ChatServer::who(const Peer& p) const {
  if (!p.welcomed) return "peer at " + p.address;
  return "user " + printable(p.user_id) + " (" + std::to_string(p.id) + ")";
}

}  // namespace hw::services
