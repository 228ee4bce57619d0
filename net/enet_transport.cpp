#include "net/enet_transport.hpp"

#include <enet/enet.h>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace hw::net {
namespace {

void ensure_enet() {
  // ENet's global init only sets up its clock base on Unix; it is never torn down, so
  // transports may be created and destroyed from any thread in any order.
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

enet_uint32 packet_flags(std::uint8_t channel) { return channel == kChannelControl ? ENET_PACKET_FLAG_RELIABLE : 0; }

std::string ip_text(const ENetAddress& a) {
  char buf[64] = {};
  if (enet_address_get_host_ip(&a, buf, sizeof buf) != 0) return "?";
  return buf;
}

void fill_stats(const ENetHost* host, TransportStats& s) {
  s.bytes_sent = host->totalSentData;
  s.bytes_received = host->totalReceivedData;
  s.packets_sent = host->totalSentPackets;
  s.packets_received = host->totalReceivedPackets;
}

class EnetServer final : public ServerTransport {
 public:
  explicit EnetServer(ENetHost* host) : host_(host) {}
  ~EnetServer() override {
    for (std::size_t i = 0; i < host_->peerCount; ++i)
      if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(&host_->peers[i], 0);
    enet_host_destroy(host_);
  }

  void service(Handler& handler, int wait_ms) override {
    ENetEvent ev;
    int rc = enet_host_service(host_, &ev, static_cast<enet_uint32>(wait_ms < 0 ? 0 : wait_ms));
    while (rc > 0) {
      handle(handler, ev);
      rc = enet_host_check_events(host_, &ev);
    }
  }

  void send(PeerId peer, std::uint8_t channel, ByteView bytes) override {
    ENetPeer* p = find(peer);
    if (!p || channel >= kChannelCount) return;
    ENetPacket* pkt = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
    if (enet_peer_send(p, channel, pkt) != 0) enet_packet_destroy(pkt);
  }

  void send_many(std::span<const PeerId> peers, std::uint8_t channel, ByteView bytes) override {
    if (peers.empty() || channel >= kChannelCount) return;
    ENetPacket* pkt = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
    for (PeerId id : peers)
      if (ENetPeer* p = find(id)) enet_peer_send(p, channel, pkt);
    // ENet reference-counts a packet queued on several peers and frees it after the last
    // send; a packet nobody took is ours to free.
    if (pkt->referenceCount == 0) enet_packet_destroy(pkt);
  }

  void disconnect(PeerId peer) override {
    if (ENetPeer* p = find(peer)) {
      enet_peer_disconnect_later(p, 0);
      closing_.push_back(peer);
    }
  }

  void flush() override { enet_host_flush(host_); }
  std::uint16_t port() const override { return host_->address.port; }
  TransportStats stats() const override {
    TransportStats s;
    fill_stats(host_, s);
    return s;
  }

 private:
  ENetPeer* find(PeerId id) {
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second;
  }

  void handle(Handler& handler, ENetEvent& ev) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        PeerId id = next_id_++;
        ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        peers_[id] = ev.peer;
        handler.on_connect(id, ip_text(ev.peer->address));
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        PeerId id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
        if (id != 0 && !is_closing(id))
          handler.on_receive(id, ev.channelID, ByteView(ev.packet->data, ev.packet->dataLength));
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        PeerId id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
        ev.peer->data = nullptr;
        if (id != 0) {
          peers_.erase(id);
          std::erase(closing_, id);
          handler.on_disconnect(id);
        }
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }

  bool is_closing(PeerId id) const {
    for (PeerId c : closing_)
      if (c == id) return true;
    return false;
  }

  ENetHost* host_;
  std::unordered_map<PeerId, ENetPeer*> peers_;
  std::vector<PeerId> closing_;
  PeerId next_id_ = 1;
};

class EnetClient final : public ClientTransport {
 public:
  explicit EnetClient(EnetClientSettings s) : settings_(std::move(s)) {}
  ~EnetClient() override { close_host(); }

  bool connect() override {
    close_host();
    ensure_enet();
    ENetAddress addr{};
    if (enet_address_set_host_ip(&addr, settings_.host.c_str()) != 0 &&
        enet_address_set_host(&addr, settings_.host.c_str()) != 0)
      return false;
    addr.port = settings_.port;
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_) return false;
    host_->maximumPacketSize = settings_.max_packet_bytes;
    host_->maximumWaitingData = settings_.max_waiting_bytes;
    peer_ = enet_host_connect(host_, &addr, kChannelCount, 0);
    if (!peer_) {
      close_host();
      return false;
    }
    auto t = static_cast<enet_uint32>(settings_.connect_timeout_ms);
    enet_peer_timeout(peer_, 0, t, t * 2);
    state_ = LinkState::Connecting;
    return true;
  }

  void service(Handler& handler) override {
    if (!host_) return;
    ENetEvent ev;
    int rc = enet_host_service(host_, &ev, 0);
    while (rc > 0 && host_) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
          state_ = LinkState::Connected;
          handler.on_connected();
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          handler.on_receive(ev.channelID, ByteView(ev.packet->data, ev.packet->dataLength));
          enet_packet_destroy(ev.packet);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          state_ = LinkState::Disconnected;
          peer_ = nullptr;
          handler.on_disconnected();
          return;
        case ENET_EVENT_TYPE_NONE: break;
      }
      if (!host_) return;
      rc = enet_host_check_events(host_, &ev);
    }
  }

  void send(std::uint8_t channel, ByteView bytes) override {
    if (!peer_ || state_ != LinkState::Connected || channel >= kChannelCount) return;
    ENetPacket* pkt = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
    if (enet_peer_send(peer_, channel, pkt) != 0) enet_packet_destroy(pkt);
  }

  void disconnect() override {
    if (peer_) {
      // Give the goodbye a moment to leave; a lost one ends by the server's timeout.
      enet_peer_disconnect_now(peer_, 0);
      peer_ = nullptr;
    }
    state_ = LinkState::Disconnected;
  }

  void flush() override {
    if (host_) enet_host_flush(host_);
  }
  LinkState state() const override { return state_; }
  int rtt_ms() const override { return peer_ ? static_cast<int>(peer_->roundTripTime) : 0; }
  TransportStats stats() const override {
    TransportStats s;
    if (host_) fill_stats(host_, s);
    return s;
  }

 private:
  void close_host() {
    if (peer_) enet_peer_disconnect_now(peer_, 0);
    peer_ = nullptr;
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    state_ = LinkState::Disconnected;
  }

  EnetClientSettings settings_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  LinkState state_ = LinkState::Disconnected;
};

}  // namespace

Expected<std::unique_ptr<ServerTransport>, std::string> make_enet_server(const EnetServerSettings& s) {
  ensure_enet();
  ENetAddress addr{};
  if (enet_address_set_host_ip(&addr, s.bind_address.c_str()) != 0)
    return Unexpected(std::string("bind address is not an IPv4 address: ") + s.bind_address);
  addr.port = s.port;
  std::size_t peers = s.max_peers == 0 ? 1 : std::min<std::size_t>(s.max_peers, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  ENetHost* host = enet_host_create(&addr, peers, kChannelCount, 0, 0);
  if (!host) return Unexpected("cannot bind " + s.bind_address + ":" + std::to_string(s.port));
  host->maximumPacketSize = s.max_packet_bytes;
  host->maximumWaitingData = s.max_waiting_bytes;
  host->duplicatePeers = s.max_peers_per_address;
  if (s.port == 0) {
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) == 0) host->address.port = bound.port;
  }
  return std::unique_ptr<ServerTransport>(new EnetServer(host));
}

std::unique_ptr<ClientTransport> make_enet_client(const EnetClientSettings& settings) {
  return std::make_unique<EnetClient>(settings);
}

}  // namespace hw::net
