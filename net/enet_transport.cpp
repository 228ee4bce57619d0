#include "net/enet_transport.hpp"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "net/connect_cookie.hpp"

namespace hw::net {
namespace {

// ENet's per-command attempt limit compares a command's retransmission interval with this
// multiple of its first one; the cap below keeps the interval far under it, so the limit
// never ends a session and only the silence of `link_timeout_ms` does.
constexpr enet_uint32 kNoAttemptLimit = 1u << 16;
constexpr enet_uint32 kCookieRetryMs = 250;
constexpr enet_uint32 kSweepMs = 100;
// A window still opening is looked at this often, but only when its peer has been heard
// from since (acknowledgements are what open it).
constexpr enet_uint32 kWindowGrowMs = 5;
// The data of a client's own disconnect, so the server can tell it from a failed link.
constexpr enet_uint32 kGoodbye = 0x4857;

void ensure_enet() {
  // ENet's global init only sets up its clock base on Unix; it is never torn down, so
  // transports may be created and destroyed from any thread in any order.
  static std::once_flag once;
  // A second thread arriving here waits until the first has finished the init, so no host is
  // created before it.
  std::call_once(once, [] { enet_initialize(); });
}

enet_uint32 packet_flags(std::uint8_t channel) { return channel == kChannelControl ? ENET_PACKET_FLAG_RELIABLE : 0; }

std::string ip_text(const ENetAddress& a) {
  char buf[64] = {};
  if (enet_address_get_host_ip(&a, buf, sizeof buf) != 0) return "?";
  return buf;
}

void fill_stats(const ENetHost* host, TransportStats& s) {
  s.bytes_sent += host->totalSentData;
  s.bytes_received += host->totalReceivedData;
  s.packets_sent += host->totalSentPackets;
  s.packets_received += host->totalReceivedPackets;
}

bool in_handshake(const ENetPeer& p) {
  return p.state >= ENET_PEER_STATE_CONNECTING && p.state <= ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

void start_session(ENetPeer* p, const EnetSessionTimeouts& t) {
  auto ms = static_cast<enet_uint32>(std::max(1000, t.link_timeout_ms));
  enet_peer_timeout(p, kNoAttemptLimit, ms, ms);
}

// Stops the doubling of retransmission intervals at the cap (or twice the line's own
// timeout when that is larger), for commands in flight and those waiting to be resent.
void cap_retransmits(ENetPeer* p, const EnetSessionTimeouts& t) {
  enet_uint32 rto = p->roundTripTime + 4 * p->roundTripTimeVariance;
  enet_uint32 cap = std::max<enet_uint32>(static_cast<enet_uint32>(std::max(100, t.max_retransmit_ms)), 2 * rto);
  for (ENetList* list : {&p->sentReliableCommands, &p->outgoingCommands})
    for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
      auto* c = reinterpret_cast<ENetOutgoingCommand*>(it);
      // ENet puts a command it resends back at the head of the outgoing queue; behind the
      // first never-sent one all are fresh, and a fresh one's timeout starts within the cap.
      // Stopping there keeps a sweep cheap when thousands of calls are queued for a peer.
      if (list == &p->outgoingCommands && c->sendAttempts == 0) break;
      if (c->roundTripTimeout > cap) c->roundTripTimeout = cap;
    }
  enet_uint32 now = enet_time_get();
  if (!enet_list_empty(&p->sentReliableCommands) && ENET_TIME_GREATER(p->nextTimeout, now + cap))
    p->nextTimeout = now + cap;
}

// ENet gives a reliable command its first retransmission timeout at its first send, from the
// RTT estimate alone. On loopback or a LAN that is a few milliseconds, and a peer late to
// service by as much (a long frame, a descheduled thread) has its whole window resent; each
// copy is acknowledged again, and ENet looks up every duplicate acknowledgement through the
// whole in-flight list, so a busy server falls further behind and resends more. A command
// just queued gets its timeout here instead, from the same estimate but not under the floor.
void floor_retransmit(ENetPeer* p, const ENetPacket* pkt, const EnetSessionTimeouts& t) {
  if (!(pkt->flags & ENET_PACKET_FLAG_RELIABLE)) return;
  if (t.min_retransmit_ms <= 0) return;
  enet_uint32 rto = std::max<enet_uint32>(p->roundTripTime + 4 * p->roundTripTimeVariance,
                                          static_cast<enet_uint32>(t.min_retransmit_ms));
  ENetList* out = &p->outgoingCommands;
  for (ENetListIterator it = enet_list_previous(enet_list_end(out)); it != enet_list_end(out);
       it = enet_list_previous(it)) {
    auto* c = reinterpret_cast<ENetOutgoingCommand*>(it);
    if (c->packet != pkt) break;
    if (c->roundTripTimeout == 0) {
      c->roundTripTimeout = rto;
      c->roundTripTimeoutLimit = p->timeoutLimit * rto;
    }
  }
}

std::size_t queued_on(const ENetPeer& p) {
  std::size_t n = 0;
  for (const ENetList* list : {&p.sentReliableCommands, &p.outgoingCommands, &p.sentUnreliableCommands})
    for (auto* it = list->sentinel.next; it != &list->sentinel; it = it->next) {
      auto* c = reinterpret_cast<const ENetOutgoingCommand*>(it);
      if (c->packet) n += c->fragmentLength;
    }
  return n;
}

// Packets first in, first out, in one array used as a ring: a backlog that fills and drains
// all the time allocates nothing once it has reached its size (a deque allocates and frees a
// block every few dozen packets). A large array is let go when its queue runs empty, so one
// burst does not keep it for the rest of the session.
class PacketQueue {
 public:
  bool empty() const { return count_ == 0; }
  ENetPacket* front() const { return ring_[head_]; }
  void push_back(ENetPacket* p) {
    if (count_ == ring_.size()) grow();
    ring_[(head_ + count_) & (ring_.size() - 1)] = p;
    ++count_;
  }
  void pop_front() {
    head_ = (head_ + 1) & (ring_.size() - 1);
    if (--count_ == 0) clear();
  }
  template <class F>
  void for_each(F f) const {
    for (std::size_t i = 0; i < count_; ++i) f(ring_[(head_ + i) & (ring_.size() - 1)]);
  }
  void clear() {
    head_ = count_ = 0;
    if (ring_.size() > kKeptEntries) std::vector<ENetPacket*>().swap(ring_);
  }

 private:
  static constexpr std::size_t kKeptEntries = 4096;
  void grow() {  // sizes stay powers of two
    std::vector<ENetPacket*> bigger(std::max<std::size_t>(16, 2 * ring_.size()));
    for (std::size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) & (ring_.size() - 1)];
    ring_.swap(bigger);
    head_ = 0;
  }
  std::vector<ENetPacket*> ring_;
  std::size_t head_ = 0, count_ = 0;
};

// ENet's intercept hook has no user pointer; the endpoint being serviced on this thread is it.
thread_local void* t_serviced = nullptr;
struct ServiceScope {
  explicit ServiceScope(void* self) : prev(t_serviced) { t_serviced = self; }
  ~ServiceScope() { t_serviced = prev; }
  void* prev;
};

class EnetServer final : public ServerTransport {
 public:
  EnetServer(ENetHost* host, const EnetServerSettings& s) : host_(host), settings_(s), key_(CookieKey::random()) {
    host_->intercept = &EnetServer::intercept;
  }
  ~EnetServer() override {
    for (auto& [id, slot] : slots_) release_backlog(slot);
    for (std::size_t i = 0; i < host_->peerCount; ++i)
      if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(&host_->peers[i], 0);
    enet_host_destroy(host_);
  }

  int input_fd() const override { return static_cast<int>(host_->socket); }
  void wait_for_input(int wait_ms) override {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(host_->socket, &condition, static_cast<enet_uint32>(wait_ms < 0 ? 0 : wait_ms));
  }

  void service(Handler& handler, int wait_ms) override {
    ServiceScope scope(this);
    sweep();
    grow_windows();
    pump_backlogs();
    ENetEvent ev;
    // ENet re-sends its bandwidth limits to every connected peer at the first throttle after
    // any connect or disconnect: a datagram to each of thousands of peers in one service,
    // a tick of milliseconds that every relayed message waits behind. This host sets no
    // limits, so they would only repeat each handshake's "none". (ENet throttles only here,
    // after the dispatch that sets the flag has returned its event.)
    if (host_->incomingBandwidth == 0 && host_->outgoingBandwidth == 0) host_->recalculateBandwidthLimits = 0;
    int rc = enet_host_service(host_, &ev, static_cast<enet_uint32>(wait_ms < 0 ? 0 : wait_ms));
    ++sends_;
    if (!backlogged_.empty()) {
      // The acknowledgements just read opened windows: fill them now rather than after this
      // tick's messages are handled, so what waits goes out a tick's work sooner and its
      // acknowledgements are back by the next read (ENet does the same for its own queue).
      pump_backlogs();
      enet_host_flush(host_);
      ++sends_;
    }
    while (rc > 0) {
      handle(handler, ev);
      rc = enet_host_check_events(host_, &ev);
    }
  }

  bool send(PeerId peer, std::uint8_t channel, ByteView bytes) override {
    Slot* s = find(peer);
    if (!s || channel >= kChannelCount || !can_send(*s, bytes.size())) return false;
    ENetPacket* pkt = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
    if (queue(peer, *s, channel, pkt)) return true;
    if (pkt->referenceCount == 0) enet_packet_destroy(pkt);
    return false;
  }

  std::size_t send_many(std::span<const PeerId> peers, std::uint8_t channel, ByteView bytes) override {
    if (peers.empty() || channel >= kChannelCount) return 0;
    ENetPacket* pkt = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
    std::size_t queued = 0;
    for (PeerId id : peers)
      if (Slot* s = find(id); s && can_send(*s, bytes.size()) && queue(id, *s, channel, pkt)) ++queued;
    // ENet and the backlogs reference-count a packet queued on several peers, and it is freed
    // after the last send; a packet nobody took is ours to free.
    if (pkt->referenceCount == 0) enet_packet_destroy(pkt);
    return queued;
  }

  std::size_t queued_bytes(PeerId peer) const override {
    auto it = slots_.find(peer);
    return it == slots_.end() ? 0 : queued_on(*it->second.peer) + it->second.backlog_bytes;
  }

  void disconnect(PeerId peer) override {
    if (Slot* s = find(peer)) {
      // What waits here goes to ENet whatever the window, since ENet closes the link once
      // its own queues are empty.
      while (!s->backlog.empty()) hand_over(*s);
      enet_peer_disconnect_later(s->peer, 0);
      closing_.push_back(peer);
    }
  }

  void abort(PeerId peer, ByteView) override {
    if (Slot* s = find(peer)) {
      release_backlog(*s);
      enet_peer_disconnect(s->peer, 0);  // drops ENet's queues for the peer
      closing_.push_back(peer);
    }
  }

  void flush() override {
    ServiceScope scope(this);
    pump_backlogs();
    enet_host_flush(host_);
    ++sends_;
  }
  std::uint16_t port() const override { return host_->address.port; }
  TransportStats stats() const override {
    TransportStats s = extra_;
    fill_stats(host_, s);
    return s;
  }

 private:
  // One connected peer. Reliable messages beyond what its window can carry wait in the
  // backlog rather than in ENet's queue: ENet walks the whole of a peer's queue on every send
  // pass once the window is full (looking for unreliable commands to pass), so a few thousand
  // calls queued for a peer cost every flush a walk through all of them.
  struct Slot {
    ENetPeer* peer = nullptr;
    std::size_t sent = 0;  // bytes queued for it so far
    PacketQueue backlog;   // reliable packets not yet given to ENet, oldest first
    std::size_t backlog_bytes = 0;
    bool listed = false;     // in backlogged_
    std::size_t handed = 0;  // reliable bytes given to ENet since send pass `handed_at`
    std::uint64_t handed_at = 0;
  };

  static int intercept(ENetHost* host, ENetEvent*) {
    auto* self = static_cast<EnetServer*>(t_serviced);
    return self && self->host_ == host ? self->on_datagram() : 0;
  }

  // 1: the datagram is ours (answered or refused); 0: ENet handles it.
  int on_datagram() {
    ByteView d(host_->receivedData, host_->receivedDataLength);
    const ENetAddress& from = host_->receivedAddress;
    if (is_cookie_request(d)) {
      std::uint8_t reply[kCookieReplyBytes];
      encode_cookie_reply(connect_cookie(key_, from.host, from.port, cookie_slot(enet_time_get())), reply);
      ENetBuffer buf{reply, sizeof reply};
      if (enet_socket_send(host_->socket, &from, &buf, 1) > 0) extra_.bytes_sent += sizeof reply;
      return 1;
    }
    if (d.size() < 2) return 0;
    std::uint16_t peer_field = static_cast<std::uint16_t>((d[0] << 8) | d[1]);
    if ((peer_field & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID) return 0;  // to a peer
    std::size_t header = (peer_field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (d.size() < header + sizeof(ENetProtocolConnect) ||
        (d[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
      return 0;  // ENet ignores anything else without a peer
    const std::uint8_t* c = d.data() + header + offsetof(ENetProtocolConnect, data);
    std::uint32_t cookie =
        (std::uint32_t{c[0]} << 24) | (std::uint32_t{c[1]} << 16) | (std::uint32_t{c[2]} << 8) | c[3];
    if (!cookie_valid(key_, from.host, from.port, enet_time_get(), cookie) || handshakes_ >= settings_.max_handshakes) {
      ++extra_.refused_connects;
      return 1;
    }
    ++handshakes_;  // counted again exactly at the next sweep
    return 0;
  }

  // What ENet's enet_peer_send would refuse, refused before a packet waits in a backlog.
  bool can_send(const Slot& s, std::size_t bytes) const {
    return s.peer->state == ENET_PEER_STATE_CONNECTED && bytes <= host_->maximumPacketSize;
  }

  // Room left in the peer's reliable window: ENet's own measure (bytes in flight against the
  // window scaled by its throttle), less what was given to ENet since its last send pass.
  std::size_t window_room(const Slot& s) const {
    const ENetPeer& p = *s.peer;
    std::size_t window =
        std::max<std::size_t>(std::size_t{p.packetThrottle} * p.windowSize / ENET_PEER_PACKET_THROTTLE_SCALE, p.mtu);
    std::size_t used = p.reliableDataInTransit + (s.handed_at == sends_ ? s.handed : 0);
    return used < window ? window - used : 0;
  }
  bool fits(const Slot& s, std::size_t bytes) const {
    // With nothing in flight the head always goes, however large, as ENet lets one through.
    bool idle = s.peer->reliableDataInTransit == 0 && (s.handed_at != sends_ || s.handed == 0);
    return idle || bytes <= window_room(s);
  }

  bool queue(PeerId id, Slot& s, std::uint8_t channel, ENetPacket* pkt) {
    std::size_t bytes = pkt->dataLength;
    bool reliable = pkt->flags & ENET_PACKET_FLAG_RELIABLE;
    if (reliable && (!s.backlog.empty() || !fits(s, bytes))) {
      ++pkt->referenceCount;  // the backlog's hold; ENet takes its own on the hand-over
      s.backlog.push_back(pkt);
      s.backlog_bytes += bytes;
      if (!s.listed) {
        s.listed = true;
        backlogged_.push_back(id);
      }
    } else {
      if (enet_peer_send(s.peer, channel, pkt) != 0) return false;
      floor_retransmit(s.peer, pkt, settings_.session);
      if (reliable) note_handed(s, bytes);
    }
    s.sent += bytes;
    return true;
  }

  void note_handed(Slot& s, std::size_t bytes) {
    if (s.handed_at != sends_) {
      s.handed_at = sends_;
      s.handed = 0;
    }
    s.handed += bytes;
  }

  // Gives ENet the backlog's oldest packet.
  void hand_over(Slot& s) {
    ENetPacket* pkt = s.backlog.front();
    s.backlog.pop_front();
    s.backlog_bytes -= pkt->dataLength;
    bool taken = enet_peer_send(s.peer, kChannelControl, pkt) == 0;
    if (taken) {
      floor_retransmit(s.peer, pkt, settings_.session);
      note_handed(s, pkt->dataLength);
    }
    if (--pkt->referenceCount == 0) enet_packet_destroy(pkt);
  }

  // Before each send pass, as much of each backlog as the windows have room for.
  void pump_backlogs() {
    std::erase_if(backlogged_, [&](PeerId id) {
      Slot* s = find(id);
      if (!s) return true;
      while (!s->backlog.empty() && fits(*s, s->backlog.front()->dataLength)) hand_over(*s);
      if (!s->backlog.empty()) return false;
      s->listed = false;
      return true;
    });
  }

  void release_backlog(Slot& s) {
    s.backlog.for_each([](ENetPacket* pkt) {
      if (--pkt->referenceCount == 0) enet_packet_destroy(pkt);
    });
    s.backlog.clear();
    s.backlog_bytes = 0;
  }

  void sweep() {
    enet_uint32 now = enet_time_get();
    if (swept_ && ENET_TIME_DIFFERENCE(now, last_sweep_ms_) < kSweepMs) return;
    swept_ = true;
    last_sweep_ms_ = now;
    std::size_t handshakes = 0;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* p = &host_->peers[i];
      if (in_handshake(*p)) {
        auto [it, fresh] = handshake_since_.try_emplace(p, now);
        // Under pressure (the table half full) a slow handshake makes room; otherwise only a
        // stale one does, so that an honest client on a lossy line is not cut off mid-way.
        enet_uint32 age = ENET_TIME_DIFFERENCE(now, it->second);
        auto limit = static_cast<enet_uint32>(settings_.handshake_timeout_ms);
        bool pressed = 2 * handshakes_ >= settings_.max_handshakes;
        if (!fresh && (age > 4 * limit || (pressed && age > limit))) {
          enet_peer_reset(p);  // silently: the peer never reached the application
          handshake_since_.erase(it);
          ++extra_.handshake_resets;
        } else {
          ++handshakes;
        }
      } else {
        handshake_since_.erase(p);
        if (p->state == ENET_PEER_STATE_CONNECTED) {
          cap_retransmits(p, settings_.session);
          open_window(p);
        }
      }
    }
    handshakes_ = handshakes;
  }

  // The slow start at the pace of the acknowledgements rather than of the sweep: a peer that
  // takes what it is sent reaches the full window in a few round trips, not a few sweeps.
  // Only peers whose window is still opening are walked, and only after they were heard from,
  // so a peer that never acknowledges costs nothing here.
  void grow_windows() {
    if (growing_.empty()) return;
    enet_uint32 now = enet_time_get();
    if (ENET_TIME_DIFFERENCE(now, last_grow_ms_) < kWindowGrowMs) return;
    last_grow_ms_ = now;
    for (auto it = growing_.begin(); it != growing_.end();) {
      ENetPeer* p = it->first;
      if (p->state != ENET_PEER_STATE_CONNECTED) {
        it = growing_.erase(it);
        continue;
      }
      if (p->lastReceiveTime != it->second) {
        it->second = p->lastReceiveTime;
        open_window(p);
      }
      if (p->windowSize >= max_window()) it = growing_.erase(it);
      else ++it;
    }
  }

  // A peer's reliable window starts at ENet's minimum and grows with what it has taken
  // (doubling, like a slow start), so a peer that never acknowledges is sent at most a
  // few kilobytes however much is queued for it.
  void open_window(ENetPeer* p) {
    auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(p->data));
    auto it = slots_.find(id);
    if (it == slots_.end()) return;
    std::size_t queued = queued_on(*p) + it->second.backlog_bytes;
    std::size_t taken = it->second.sent > queued ? it->second.sent - queued : 0;
    p->windowSize = static_cast<enet_uint32>(std::clamp<std::size_t>(2 * taken + ENET_PROTOCOL_MINIMUM_WINDOW_SIZE,
                                                                     ENET_PROTOCOL_MINIMUM_WINDOW_SIZE, max_window()));
  }
  // ENet checks a window only against the bytes in flight, so one larger than its protocol's
  // ceiling is safe; its sequence windows still bound the number of commands in flight.
  std::size_t max_window() const {
    return std::clamp<std::size_t>(settings_.max_window_bytes, ENET_PROTOCOL_MINIMUM_WINDOW_SIZE, 1u << 24);
  }

  Slot* find(PeerId id) {
    auto it = slots_.find(id);
    return it == slots_.end() ? nullptr : &it->second;
  }

  void handle(Handler& handler, ENetEvent& ev) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        PeerId id = next_id_++;
        ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        slots_[id].peer = ev.peer;
        handshake_since_.erase(ev.peer);
        start_session(ev.peer, settings_.session);
        ev.peer->windowSize = ENET_PROTOCOL_MINIMUM_WINDOW_SIZE;
        growing_[ev.peer] = ev.peer->lastReceiveTime;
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
        growing_.erase(ev.peer);
        if (id != 0) {
          if (Slot* s = find(id)) release_backlog(*s);
          slots_.erase(id);
          std::erase(closing_, id);
          handler.on_disconnect(id, ev.data == kGoodbye);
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
  EnetServerSettings settings_;
  CookieKey key_;
  std::unordered_map<PeerId, Slot> slots_;
  std::vector<PeerId> backlogged_;  // peers with a backlog
  std::uint64_t sends_ = 0;         // ENet send passes so far (services and flushes)
  std::unordered_map<const ENetPeer*, enet_uint32> handshake_since_;
  std::unordered_map<ENetPeer*, enet_uint32> growing_;  // peers whose window is opening -> last heard
  enet_uint32 last_grow_ms_ = 0;
  std::vector<PeerId> closing_;
  PeerId next_id_ = 1;
  std::size_t handshakes_ = 0;
  bool swept_ = false;
  enet_uint32 last_sweep_ms_ = 0;
  TransportStats extra_;  // what ENet does not count: cookie answers, refusals
};

class EnetClient final : public ClientTransport {
 public:
  explicit EnetClient(EnetClientSettings s) : settings_(std::move(s)) {}
  ~EnetClient() override { close_host(); }

  bool connect() override {
    close_host();
    ensure_enet();
    server_ = ENetAddress{};
    if (enet_address_set_host_ip(&server_, settings_.host.c_str()) != 0 &&
        enet_address_set_host(&server_, settings_.host.c_str()) != 0)
      return false;
    server_.port = settings_.port;
    ENetAddress local{};
    bool bind = !settings_.bind_address.empty();
    if (bind && enet_address_set_host_ip(&local, settings_.bind_address.c_str()) != 0) return false;
    host_ = enet_host_create(bind ? &local : nullptr, 1, kChannelCount, 0, 0);
    if (!host_) return false;
    host_->maximumPacketSize = settings_.max_packet_bytes;
    host_->maximumWaitingData = settings_.max_waiting_bytes;
    host_->intercept = &EnetClient::intercept;
    cookie_.reset();
    started_ms_ = enet_time_get();
    if (settings_.fetch_cookie) request_cookie();
    else cookie_ = 0;
    state_ = LinkState::Connecting;
    return true;
  }

  void service(Handler& handler) override {
    if (!host_) return;
    ServiceScope scope(this);
    ENetEvent ev;
    int rc = enet_host_service(host_, &ev, 0);
    while (rc > 0 && host_) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
          state_ = LinkState::Connected;
          start_session(ev.peer, settings_.session);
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
    if (!host_) return;
    if (state_ == LinkState::Connecting && !peer_) {
      if (cookie_) {
        peer_ = enet_host_connect(host_, &server_, kChannelCount, *cookie_);
        if (!peer_) return fail_connect(handler);
        enet_uint32 spent = ENET_TIME_DIFFERENCE(enet_time_get(), started_ms_);
        auto total = static_cast<enet_uint32>(std::max(1, settings_.connect_timeout_ms));
        enet_uint32 left = total > spent ? total - spent : 1;
        enet_peer_timeout(peer_, 0, left, left);
        enet_host_flush(host_);
      } else if (ENET_TIME_DIFFERENCE(enet_time_get(), started_ms_) >=
                 static_cast<enet_uint32>(settings_.connect_timeout_ms)) {
        return fail_connect(handler);
      } else if (ENET_TIME_DIFFERENCE(enet_time_get(), last_request_ms_) >= kCookieRetryMs) {
        request_cookie();
      }
    }
    // As on the server, once per sweep period (shorter than any cap): walking the resend
    // queue on every service cost a busy sender a tenth of its time.
    if (peer_ && state_ == LinkState::Connected) {
      enet_uint32 now = enet_time_get();
      if (!capped_ || ENET_TIME_DIFFERENCE(now, last_cap_ms_) >= kSweepMs) {
        capped_ = true;
        last_cap_ms_ = now;
        cap_retransmits(peer_, settings_.session);
      }
    }
  }

  void send(std::uint8_t channel, ByteView bytes) override {
    if (!peer_ || state_ != LinkState::Connected || channel >= kChannelCount) return;
    ENetPacket* pkt = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
    if (enet_peer_send(peer_, channel, pkt) != 0) enet_packet_destroy(pkt);
    else floor_retransmit(peer_, pkt, settings_.session);
  }

  void disconnect() override {
    if (peer_) {
      // Give the goodbye a moment to leave; a lost one ends by the server's timeout.
      enet_peer_disconnect_now(peer_, kGoodbye);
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
    TransportStats s = extra_;
    if (host_) fill_stats(host_, s);
    return s;
  }

 private:
  static int intercept(ENetHost* host, ENetEvent*) {
    auto* self = static_cast<EnetClient*>(t_serviced);
    if (!self || self->host_ != host) return 0;
    const ENetAddress& from = host->receivedAddress;
    if (from.host != self->server_.host || from.port != self->server_.port) return 0;
    auto cookie = parse_cookie_reply(ByteView(host->receivedData, host->receivedDataLength));
    if (!cookie) return 0;
    if (!self->cookie_) self->cookie_ = *cookie;
    return 1;
  }

  void request_cookie() {
    std::uint8_t req[kCookieRequestBytes];
    encode_cookie_request(req);
    ENetBuffer buf{req, sizeof req};
    if (enet_socket_send(host_->socket, &server_, &buf, 1) > 0) extra_.bytes_sent += sizeof req;
    last_request_ms_ = enet_time_get();
  }

  void fail_connect(Handler& handler) {
    close_host();
    handler.on_disconnected();
  }

  void close_host() {
    if (peer_) enet_peer_disconnect_now(peer_, kGoodbye);
    peer_ = nullptr;
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    state_ = LinkState::Disconnected;
  }

  EnetClientSettings settings_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  ENetAddress server_{};
  std::optional<std::uint32_t> cookie_;
  enet_uint32 started_ms_ = 0, last_request_ms_ = 0, last_cap_ms_ = 0;
  bool capped_ = false;
  LinkState state_ = LinkState::Disconnected;
  TransportStats extra_;
};

}  // namespace

Expected<std::unique_ptr<ServerTransport>, std::string> make_enet_server(const EnetServerSettings& s) {
  ensure_enet();
  ENetAddress addr{};
  if (enet_address_set_host_ip(&addr, s.bind_address.c_str()) != 0)
    return Unexpected(std::string("bind address is not an IPv4 address: ") + s.bind_address);
  addr.port = s.port;
  // Slots for the connected peers plus the handshake reserve, within ENet's own ceiling.
  std::size_t peers = std::clamp<std::size_t>(s.max_peers + s.max_handshakes, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  ENetHost* host = enet_host_create(&addr, peers, kChannelCount, 0, 0);
  if (!host) return Unexpected("cannot bind " + s.bind_address + ":" + std::to_string(s.port));
  host->maximumPacketSize = s.max_packet_bytes;
  host->maximumWaitingData = s.max_waiting_bytes;
  host->duplicatePeers = s.max_peers_per_address;
  if (s.socket_receive_bytes > 0)
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF,
                           static_cast<int>(std::min<std::size_t>(s.socket_receive_bytes, 1u << 30)));
  if (s.port == 0) {
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) == 0) host->address.port = bound.port;
  }
  return std::unique_ptr<ServerTransport>(new EnetServer(host, s));
}

std::unique_ptr<ClientTransport> make_enet_client(const EnetClientSettings& settings) {
  return std::make_unique<EnetClient>(settings);
}

}  // namespace hw::net
