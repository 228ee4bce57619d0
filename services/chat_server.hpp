#pragma once
// The chat server: global channels with history, and private lines between users. It runs on
// its own ServerTransport (its own port next to the room server's, or the in-process hub)
// and ticks like the room server: receive, handle, send. Time is passed in.
//
// Trust: the sender of every line is the user id the connection said in its hello, bound
// for the connection's life; no message carries a sender, a second hello is refused, and a
// user id already connected elsewhere is turned away. Sizes, counts and rates are capped
// (ChatServerSettings): a publish over the user's rate is refused with an error and the
// peer stays; a flood or a malformed message drops the peer.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "net/log_categories.hpp"
#include "net/transport.hpp"
#include "net/wire.hpp"
#include "services/chat_channels.hpp"
#include "services/chat_server_settings.hpp"
#include "services/log_throttle.hpp"
#include "services/token_bucket.hpp"

namespace hw::services {

struct ChatServerStats {
  std::uint64_t published = 0;
  std::uint64_t refused = 0;  // errors sent back without dropping
  std::uint64_t dropped_peers = 0;
  std::size_t peers = 0;
};

class ChatServer final : private net::ServerTransport::Handler {
 public:
  ChatServer(net::ServerTransport& transport, ChatChannels& channels, ChatServerSettings settings = {},
             Logger log = Logger::silent());
  ~ChatServer() override;

  void tick(double now_s, int wait_ms = 0);
  void shutdown();  // drops every peer with "shutting down" and flushes

  const ChatServerSettings& settings() const { return settings_; }
  ChatServerStats stats() const;

 private:
  struct Peer {
    std::string address;
    bool welcomed = false;
    bool dropping = false;
    double connected_s = 0;
    std::uint32_t id = 0;  // ours, shown in "Player<id>"
    std::string user_id;
    std::string name;
    std::set<std::string> channels;
    // Channels whose history is on its way: live lines wait here, so the replay comes first.
    std::map<std::string, std::vector<net::ChatLine>> replaying;
    TokenBucket messages;
    TokenBucket publishes;
  };

  void on_connect(net::PeerId peer, const std::string& address) override;
  void on_receive(net::PeerId peer, std::uint8_t channel, net::ByteView bytes) override;
  void on_disconnect(net::PeerId peer, bool goodbye) override;

  void on_hello(net::PeerId id, Peer& p, const net::ChatHelloMsg& m);
  void on_subscribe(net::PeerId id, Peer& p, const net::ChatSubscribeMsg& m);
  void on_unsubscribe(net::PeerId id, Peer& p, const std::string& channel, bool tell_self);
  void on_publish(net::PeerId id, Peer& p, const net::ChatPublishMsg& m);
  void on_private(net::PeerId id, Peer& p, const net::ChatPrivateMsg& m);
  void on_history(net::PeerId id, const net::ChatSubscribeMsg& m, bool ok, std::vector<ChatMessage> kept);
  void on_delivered(const ChatMessage& m);

  bool valid_text(net::PeerId id, Peer& p, net::ChatOp op, const std::string& channel, const std::string& text);
  bool valid_name(const std::string& s, std::size_t cap) const;
  void error(net::PeerId id, Peer& p, net::ChatOp op, std::int16_t code, const std::string& channel,
             const std::string& message);
  void drop(net::PeerId id, Peer& p, std::int16_t code, const std::string& reason);
  void send(net::PeerId id, const net::ChatServerMessage& msg);
  void send_channel(const std::string& channel, const net::ChatServerMessage& msg, net::PeerId except = 0);
  std::string who(const Peer& p) const;

  net::ServerTransport& transport_;
  ChatChannels& channels_;
  ChatServerSettings settings_;
  Logger log_;
  double now_s_ = 0;
  double next_sweep_s_ = 0;
  std::uint32_t next_id_ = 1;
  std::unordered_map<net::PeerId, Peer> peers_;
  std::unordered_map<std::string, net::PeerId> users_;  // user id -> its connection
  LogThrottle lines_{50, 200, 0};
  net::Bytes scratch_;
  ChatServerStats stats_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // history answers after we are gone do nothing
};

}  // namespace hw::services
