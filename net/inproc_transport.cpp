#include "net/inproc_transport.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace hw::net {

namespace {
enum class Kind { Connect, Receive, Disconnect };
struct Event {
  // Connect and Disconnect carry channel 0 and null bytes; only Receive has a payload.
  Kind kind;
  PeerId peer;
  std::uint8_t channel;
  std::shared_ptr<const Bytes> bytes;  // shared by send_many
};
struct ClientBox {
  std::deque<Event> inbox;  // server -> this client
  std::size_t inbox_bytes = 0;
  LinkState state = LinkState::Disconnected;
};
}  // namespace

struct InProcHub::State {
  std::mutex mu;
  std::condition_variable server_cv;
  std::deque<Event> server_inbox;
  // A peer can be reached exactly as long as it has an entry here; sends to other ids are dropped.
  std::unordered_map<PeerId, std::shared_ptr<ClientBox>> clients;
  std::unordered_map<PeerId, std::string> addresses;
  // Ids are not reused, and 0 is left to mean no connection.
  PeerId next_peer = 1;
  bool server_taken = false;
  TransportStats server_stats;
};

namespace {

class InProcServer final : public ServerTransport {
 public:
  explicit InProcServer(std::shared_ptr<InProcHub::State> s) : s_(std::move(s)) {}

  void service(Handler& handler, int wait_ms) override {
    std::deque<Event> batch;
    {
      std::unique_lock lock(s_->mu);
      if (s_->server_inbox.empty() && wait_ms > 0)
        s_->server_cv.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return !s_->server_inbox.empty(); });
      batch.swap(s_->server_inbox);
    }
    for (Event& ev : batch) {
      switch (ev.kind) {
        case Kind::Connect: {
          std::string addr;
          {
            std::lock_guard lock(s_->mu);
            auto it = s_->clients.find(ev.peer);
            if (it == s_->clients.end()) break;  // gave up before we saw it
            it->second->state = LinkState::Connected;
            it->second->inbox.push_back(Event{Kind::Connect, ev.peer, 0, nullptr});
            addr = s_->addresses[ev.peer];
          }
          handler.on_connect(ev.peer, addr);
          break;
        }
        case Kind::Receive: {
          std::lock_guard lock(s_->mu);
          s_->server_stats.packets_received++;
          s_->server_stats.bytes_received += ev.bytes->size();
        }
          handler.on_receive(ev.peer, ev.channel, ByteView(*ev.bytes));
          break;
        case Kind::Disconnect: handler.on_disconnect(ev.peer, ev.channel == 1); break;
      }
    }
  }

  bool send(PeerId peer, std::uint8_t channel, ByteView bytes) override {
    auto b = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    std::lock_guard lock(s_->mu);
    return push(peer, channel, b);
  }

  std::size_t send_many(std::span<const PeerId> peers, std::uint8_t channel, ByteView bytes) override {
    auto b = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    std::lock_guard lock(s_->mu);
    std::size_t n = 0;
    for (PeerId p : peers) n += push(p, channel, b);
    return n;
  }

  std::size_t queued_bytes(PeerId peer) const override {
    std::lock_guard lock(s_->mu);
    auto it = s_->clients.find(peer);
    return it == s_->clients.end() ? 0 : it->second->inbox_bytes;
  }

  void abort(PeerId peer, ByteView last_words) override {
    {
      std::lock_guard lock(s_->mu);
      auto it = s_->clients.find(peer);
      if (it == s_->clients.end()) return;
      it->second->inbox.clear();
      it->second->inbox_bytes = 0;
      if (!last_words.empty())
        push(peer, kChannelControl, std::make_shared<const Bytes>(last_words.begin(), last_words.end()));
    }
    disconnect(peer);
  }

  // The Disconnect goes behind messages already in the client's inbox, so those are still
  // delivered first. The client's state() changes at once, while its on_disconnected waits for its
  // next service(). An unknown id returns early, so a repeated call queues nothing.
  void disconnect(PeerId peer) override {
    std::lock_guard lock(s_->mu);
    auto it = s_->clients.find(peer);
    if (it == s_->clients.end()) return;
    it->second->inbox.push_back(Event{Kind::Disconnect, peer, 0, nullptr});
    it->second->state = LinkState::Disconnected;
    s_->clients.erase(it);
    s_->addresses.erase(peer);
    // The server hears its own disconnect completing, as with ENet.
    s_->server_inbox.push_back(Event{Kind::Disconnect, peer, 0, nullptr});
  }

  void flush() override {}
  std::uint16_t port() const override { return 0; }
  TransportStats stats() const override {
    std::lock_guard lock(s_->mu);
    return s_->server_stats;
  }

 private:
  bool push(PeerId peer, std::uint8_t channel, const std::shared_ptr<const Bytes>& b) {
    auto it = s_->clients.find(peer);
    if (it == s_->clients.end()) return false;
    it->second->inbox.push_back(Event{Kind::Receive, peer, channel, b});
    it->second->inbox_bytes += b->size();
    s_->server_stats.packets_sent++;
    s_->server_stats.bytes_sent += b->size();
    return true;
  }
  std::shared_ptr<InProcHub::State> s_;
};

class InProcClient final : public ClientTransport {
 public:
  InProcClient(std::shared_ptr<InProcHub::State> s, std::string address)
      : s_(std::move(s)), address_(std::move(address)) {}
  ~InProcClient() override { disconnect(); }

  // Succeeds even if no server endpoint exists yet; the Connect event waits in the queue. Each
  // attempt gets a new id and an empty box, so messages left in an old inbox are not carried over.
  bool connect() override {
    disconnect();
    std::lock_guard lock(s_->mu);
    id_ = s_->next_peer++;
    box_ = std::make_shared<ClientBox>();
    box_->state = LinkState::Connecting;
    s_->clients[id_] = box_;
    s_->addresses[id_] = address_;
    s_->server_inbox.push_back(Event{Kind::Connect, id_, 0, nullptr});
    s_->server_cv.notify_one();
    return true;
  }

  void service(Handler& handler) override {
    if (!box_) return;
    std::deque<Event> batch;
    {
      std::lock_guard lock(s_->mu);
      batch.swap(box_->inbox);
      box_->inbox_bytes = 0;
    }
    for (Event& ev : batch) {
      if (!box_) return;
      switch (ev.kind) {
        case Kind::Connect: handler.on_connected(); break;
        case Kind::Receive:
          stats_.packets_received++;
          stats_.bytes_received += ev.bytes->size();
          handler.on_receive(ev.channel, ByteView(*ev.bytes));
          break;
        case Kind::Disconnect:
          box_.reset();
          id_ = 0;
          handler.on_disconnected();
          return;
      }
    }
  }

  void send(std::uint8_t channel, ByteView bytes) override {
    if (!box_) return;
    auto b = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    std::lock_guard lock(s_->mu);
    // The server changes this state from its own thread, so it is read under the lock. Until the
    // server has serviced the Connect, messages are dropped and not counted.
    if (box_->state != LinkState::Connected) return;
    s_->server_inbox.push_back(Event{Kind::Receive, id_, channel, b});
    s_->server_cv.notify_one();
    stats_.packets_sent++;
    stats_.bytes_sent += b->size();
  }

  void disconnect() override {
    if (!box_) return;
    std::lock_guard lock(s_->mu);
    if (s_->clients.erase(id_) > 0) {
      s_->addresses.erase(id_);
      s_->server_inbox.push_back(Event{Kind::Disconnect, id_, 1, nullptr});  // channel 1: its own goodbye
      s_->server_cv.notify_one();
    }
    box_.reset();
    id_ = 0;
  }

  void flush() override {}
  LinkState state() const override {
    if (!box_) return LinkState::Disconnected;
    std::lock_guard lock(s_->mu);
    return box_->state;
  }
  int rtt_ms() const override { return 0; }
  TransportStats stats() const override { return stats_; }

 private:
  std::shared_ptr<InProcHub::State> s_;
  std::string address_;
  std::shared_ptr<ClientBox> box_;
  PeerId id_ = 0;
  // Touched only by the client's own thread, so it needs no lock. It keeps counting across
  // reconnects.
  TransportStats stats_;
};

}  // namespace

// Endpoints share ownership of the state, so they may outlive the hub.
InProcHub::InProcHub() : state_(std::make_shared<State>()) {}
InProcHub::~InProcHub() = default;

std::unique_ptr<ServerTransport> InProcHub::server() {
  std::lock_guard lock(state_->mu);
  if (state_->server_taken) return nullptr;
  // Not reset when the endpoint is destroyed, so a hub gives out one server in its lifetime.
  state_->server_taken = true;
  return std::make_unique<InProcServer>(state_);
}

std::unique_ptr<ClientTransport> InProcHub::client(std::string address) {
  return std::make_unique<InProcClient>(state_, std::move(address));
}

}  // namespace hw::net
