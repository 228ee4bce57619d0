// Room-service figures:
//   net.relay_msgs_per_s / net.relay_vs_raw_enet: remote calls relayed by one server thread
//     from one sender to 3 receivers over loopback ENet (copies delivered per second),
//     against a bare ENet loop relaying 32-byte reliable packets the same way, same run, on
//     a host of the same number of peer slots.
//   net.rooms_1000_cpu_pct / net.rooms_1000_p99_ms: 1000 rooms of 4 simulated clients on
//     the in-process transport, each client streaming 8 values at 10 a second; server
//     thread CPU and the 99th percentile of the time from a client's send to the server's
//     relay. HW_BENCH_ROOMS_SECONDS sets the length (default 10 s; the goal's 30 s run is
//     HW_BENCH_ROOMS_SECONDS=30).
//   net.avatar_stream_bytes_per_s / net.avatar_stream_overhead: bytes a second on the
//     wire (ENet's headers and pings, and 28 bytes of IP and UDP header per datagram) that
//     one avatar stream (3+4+3+4 floats and 4 animator floats at 10 a second) costs its
//     owner, over the same raw floats sent one datagram per stream with the headers counted
//     the same way (720 + 280 bytes a second). Simulated time over real loopback sockets.
//   net.late_joiner_100_ms: from a join request to the 100th replayed buffered item on
//     the joiner, over loopback ENet.
#include <enet/enet.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/bench_figures.hpp"
#include "net/enet_transport.hpp"
#include "net/inproc_transport.hpp"
#include "net/room_client.hpp"
#include "services/embedded_server.hpp"
#include "services/room_server.hpp"

namespace {

using namespace hw;
using namespace hw::net;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
std::int64_t thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A client that counts what it receives, and remembers the last message type seen.
struct CountingPeer : ClientTransport::Handler {
  std::unique_ptr<ClientTransport> t;
  std::atomic<std::uint64_t> relayed{0};  // messages of `count_type`
  std::uint8_t count_type = 0;
  bool connected = false, welcomed = false, joined = false;
  explicit CountingPeer(std::unique_ptr<ClientTransport> transport, std::uint8_t type)
      : t(std::move(transport)), count_type(type) {}
  void on_connected() override { connected = true; }
  void on_receive(std::uint8_t, ByteView b) override {
    std::uint8_t type = b.empty() ? 0 : b[0];
    if (type == count_type) relayed.fetch_add(1, std::memory_order_relaxed);
    else if (type == std::uint8_t(MsgType::Welcome)) welcomed = true;
    else if (type == std::uint8_t(MsgType::JoinedRoom)) joined = true;
  }
  void on_disconnected() override { connected = false; }
  void service() {
    t->service(*this);
    t->flush();
  }
  void send(const Bytes& b, std::uint8_t channel = kChannelControl) { t->send(channel, b); }
};

// Services every peer and then tests pred, about every 100 microseconds, until pred holds or
// timeout_s passes. A pred that is always false turns this into a plain timed pump, in which case
// the false result means nothing.
template <class Pred>
bool spin_until(Pred pred, std::vector<CountingPeer*> peers, double timeout_s = 5) {
  auto t0 = Clock::now();
  while (seconds_since(t0) < timeout_s) {
    for (auto* p : peers) p->service();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

// ---- relay: our server vs a bare ENet loop -------------------------------------------------------
// Both hosts get the same number of peer slots: ENet walks every slot on each service and
// flush, so a 4,064-slot host (the server's default of 4,000 players and 64 handshakes)
// against an 8-slot one measured the host's size more than the relay. Both have 128 slots,
// as a small server has.
constexpr std::size_t kRelayPeerSlots = 128;
// One sender and three receivers, each on its own thread, with a window of messages in
// flight so the queues stay bounded; the server (ours or the bare loop) on one thread.
double relay_rate(bool ours, double measure_s) {
  std::atomic<bool> stop{false};
  std::uint16_t port = 0;
  std::thread server_thread;
  std::atomic<bool> server_ready{false};

  if (ours) {
    server_thread = std::thread([&] {
      EnetServerSettings es;
      es.bind_address = "127.0.0.1";
      es.port = 0;
      es.max_peers = kRelayPeerSlots - es.max_handshakes;
      auto t = make_enet_server(es);
      if (!t) std::abort();
      services::RoomServerSettings s;
      s.messages_per_s = 1e9;
      s.message_burst = 1e9;
      s.bytes_per_s = s.address_bytes_per_s = 1e12;
      s.byte_burst = s.address_byte_burst = 1e12;
      services::InMemoryRoomDirectory dir;
      services::RoomServer server(**t, dir, s);
      port = (*t)->port();
      server_ready = true;
      auto t0 = Clock::now();
      while (!stop.load(std::memory_order_relaxed)) server.tick(seconds_since(t0), 1);
    });
  } else {
    server_thread = std::thread([&] {
      ENetAddress addr{};
      enet_address_set_host_ip(&addr, "127.0.0.1");
      addr.port = 0;
      ENetHost* host = enet_host_create(&addr, kRelayPeerSlots, kChannelCount, 0, 0);
      if (!host) std::abort();
      ENetAddress bound{};
      enet_socket_get_address(host->socket, &bound);
      port = bound.port;
      server_ready = true;
      std::vector<ENetPeer*> peers;
      while (!stop.load(std::memory_order_relaxed)) {
        ENetEvent ev;
        int rc = enet_host_service(host, &ev, 1);
        while (rc > 0) {
          if (ev.type == ENET_EVENT_TYPE_CONNECT) peers.push_back(ev.peer);
          if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            ENetPacket* out = enet_packet_create(ev.packet->data, ev.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
            for (ENetPeer* p : peers)
              if (p != ev.peer) enet_peer_send(p, 0, out);
            if (out->referenceCount == 0) enet_packet_destroy(out);
            enet_packet_destroy(ev.packet);
          }
          rc = enet_host_check_events(host, &ev);
        }
        enet_host_flush(host);
      }
      enet_host_destroy(host);
    });
  }
  while (!server_ready) std::this_thread::yield();
  // Named, so that a profile (perf report --comm relay-server) can tell the server apart.
  pthread_setname_np(server_thread.native_handle(), ours ? "relay-server" : "relay-raw");

  EnetClientSettings cs;
  cs.port = port;
  cs.fetch_cookie = ours;  // the bare loop is plain ENet
  const std::uint8_t counted = ours ? std::uint8_t(MsgType::RpcCall) : std::uint8_t(0xAA);
  std::vector<std::unique_ptr<CountingPeer>> peers;
  for (int i = 0; i < 4; ++i) {
    cs.bind_address = "127.70.0." + std::to_string(i + 1);  // each peer its own address, as players are
    peers.push_back(std::make_unique<CountingPeer>(make_enet_client(cs), counted));
  }
  std::vector<CountingPeer*> all;
  for (auto& p : peers) {
    p->t->connect();
    all.push_back(p.get());
  }
  if (!spin_until(
          [&] {
            for (auto* p : all)
              if (!p->connected) return false;
            return true;
          },
          all))
    std::abort();

  Bytes payload;
  if (ours) {
    for (auto* p : all) p->send(encode(ClientMessage(HelloMsg{kProtocolVersion, "hushwood", "1", "bench"})));
    if (!spin_until(
            [&] {
              for (auto* p : all)
                if (!p->welcomed) return false;
              return true;
            },
            all))
      std::abort();
    all[0]->send(encode(ClientMessage(CreateRoomMsg{"relay", 4, true, true})));
    if (!spin_until([&] { return all[0]->joined; }, all)) std::abort();
    for (int i = 1; i < 4; ++i) all[i]->send(encode(ClientMessage(JoinRoomMsg{"relay"})));
    if (!spin_until(
            [&] {
              for (auto* p : all)
                if (!p->joined) return false;
              return true;
            },
            all))
      std::abort();
    // A call of about 32 bytes on a scene object: method, a counter and a vector.
    payload =
        encode(ClientMessage(RpcMsg{7, "ClaimWeapon", Target::Others, false, {std::int32_t{123456}, Vec3{1, 2, 3}}}));
  } else {
    payload.assign(32, 0xAA);
  }

  std::vector<std::thread> receivers;
  for (int i = 1; i < 4; ++i)
    receivers.emplace_back([&, p = all[i]] {
      while (!stop.load(std::memory_order_relaxed)) p->service();
    });

  auto delivered = [&] {
    std::uint64_t n = 0;
    for (int i = 1; i < 4; ++i) n += all[i]->relayed.load(std::memory_order_relaxed);
    return n;
  };
  const std::uint64_t kWindow = 4096;  // calls in flight
  std::uint64_t sent = 0;
  auto t0 = Clock::now();
  std::uint64_t start_count = 0;
  double start_t = -1;
  double rate = 0;
  while (true) {
    double t = seconds_since(t0);
    if (start_t < 0 && t > 0.3) {
      start_t = t;
      start_count = delivered();
    }
    if (start_t >= 0 && t - start_t >= measure_s) {
      rate = double(delivered() - start_count) / (t - start_t);
      break;
    }
    std::uint64_t done = delivered() / 3;
    while (sent < done + kWindow) {
      all[0]->send(payload);
      ++sent;
      if (sent % 64 == 0) break;
    }
    all[0]->service();
  }
  stop = true;
  for (auto& r : receivers) r.join();
  server_thread.join();
  return rate;
}

// Five busy threads share the machine with whatever else runs; one of them losing its core
// for a moment halves a trial. A repetition therefore reports the best of three short
// trials (the relay's capacity), and the figure is the median over repetitions.
double best_relay_rate(bool ours) {
  double best = 0;
  for (int i = 0; i < 3; ++i) best = std::max(best, relay_rate(ours, 1.0));
  return best;
}
// The result travels in the counter. The time the library itself measures also covers connecting
// and warming up, and figures() doesn't use it.
void BM_RelayOurs(benchmark::State& state) {
  for (auto _ : state) state.counters["msgs_per_s"] = best_relay_rate(true);
}
void BM_RelayRawEnet(benchmark::State& state) {
  for (auto _ : state) state.counters["msgs_per_s"] = best_relay_rate(false);
}
BENCHMARK(BM_RelayOurs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayRawEnet)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// ---- 1000 rooms of 4 on the in-process transport --------------------------------------------
// The server's transport, with a note of when each stream relay left the server.
class TimingTransport final : public ServerTransport {
 public:
  TimingTransport(ServerTransport& inner, const std::vector<std::atomic<std::int64_t>>& sent_at)
      : inner_(inner), sent_at_(sent_at) {}
  void service(Handler& h, int wait_ms) override { inner_.service(h, wait_ms); }
  bool send(PeerId p, std::uint8_t c, ByteView b) override { return inner_.send(p, c, b); }
  std::size_t queued_bytes(PeerId p) const override { return inner_.queued_bytes(p); }
  std::size_t send_many(std::span<const PeerId> peers, std::uint8_t c, ByteView b) override {
    if (c == kChannelStream) {
      // The stream's last value carries its number (the values are bit-packed: decode).
      auto m = decode_server(b);
      auto* s = m ? std::get_if<StreamDataMsg>(&*m) : nullptr;
      auto* seq = s && !s->values.empty() ? std::get_if<float>(&s->values.back()) : nullptr;
      auto i = seq ? static_cast<std::size_t>(*seq) : sent_at_.size();
      if (i < sent_at_.size()) latencies_ns.push_back(now_ns() - sent_at_[i].load(std::memory_order_relaxed));
    }
    return inner_.send_many(peers, c, b);
  }
  void disconnect(PeerId p) override { inner_.disconnect(p); }
  void abort(PeerId p, ByteView b) override { inner_.abort(p, b); }
  void flush() override { inner_.flush(); }
  std::uint16_t port() const override { return 0; }
  TransportStats stats() const override { return inner_.stats(); }
  std::vector<std::int64_t> latencies_ns;

 private:
  ServerTransport& inner_;
  const std::vector<std::atomic<std::int64_t>>& sent_at_;
};

struct RoomsResult {
  double cpu_pct = 0, p99_ms = 0, streams_per_s = 0;
};

RoomsResult rooms_1000(double seconds) {
  constexpr int kRooms = 1000, kPerRoom = 4, kClients = kRooms * kPerRoom;
  const std::size_t max_msgs = static_cast<std::size_t>(kClients * 10 * (seconds + 2));
  std::vector<std::atomic<std::int64_t>> sent_at(max_msgs);

  InProcHub hub;
  auto inner = hub.server();
  TimingTransport timing(*inner, sent_at);
  std::atomic<bool> stop{false}, measuring{false};
  std::atomic<std::int64_t> cpu_ns{0};
  std::size_t measured_from = 0;
  std::atomic<std::size_t> latency_mark{0};
  std::thread server_thread([&] {
    services::RoomServerSettings s;
    s.max_peers = kClients + 16;
    s.max_rooms = kRooms + 16;
    s.connects_per_address_per_s = 1e9;
    s.connect_burst_per_address = 1e9;
    s.address_bytes_per_s = s.address_byte_burst = 1e12;  // every simulated client shares one address
    services::InMemoryRoomDirectory dir;
    services::RoomServer server(timing, dir, s);
    auto t0 = Clock::now();
    bool was_measuring = false;
    while (!stop.load(std::memory_order_relaxed)) {
      server.tick(seconds_since(t0), 1);
      cpu_ns.store(thread_cpu_ns(), std::memory_order_relaxed);
      bool m = measuring.load(std::memory_order_relaxed);
      if (m && !was_measuring) latency_mark = timing.latencies_ns.size();
      was_measuring = m;
    }
  });

  std::vector<std::unique_ptr<CountingPeer>> clients;
  std::vector<CountingPeer*> all;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(
        std::make_unique<CountingPeer>(hub.client("10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250)),
                                       std::uint8_t(MsgType::StreamData)));
    clients.back()->t->connect();
    all.push_back(clients.back().get());
  }
  auto everyone = [&](auto pred) {
    return [&, pred] {
      for (auto* p : all)
        if (!pred(*p)) return false;
      return true;
    };
  };
  if (!spin_until(everyone([](CountingPeer& p) { return p.connected; }), all, 20)) std::abort();
  for (auto* p : all) p->send(encode(ClientMessage(HelloMsg{kProtocolVersion, "hushwood", "1", "sim"})));
  if (!spin_until(everyone([](CountingPeer& p) { return p.welcomed; }), all, 20)) std::abort();
  for (int r = 0; r < kRooms; ++r)
    all[r * kPerRoom]->send(encode(ClientMessage(CreateRoomMsg{"room" + std::to_string(r), kPerRoom, true, true})));
  if (!spin_until(
          [&] {
            for (int r = 0; r < kRooms; ++r)
              if (!all[r * kPerRoom]->joined) return false;
            return true;
          },
          all, 20))
    std::abort();
  // Joins of one room arrive in client order, so member k is actor k + 1.
  for (int k = 1; k < kPerRoom; ++k)
    for (int r = 0; r < kRooms; ++r)
      all[r * kPerRoom + k]->send(encode(ClientMessage(JoinRoomMsg{"room" + std::to_string(r)})));
  if (!spin_until(everyone([](CountingPeer& p) { return p.joined; }), all, 20)) std::abort();
  for (int i = 0; i < kClients; ++i)
    all[i]->send(
        encode(ClientMessage(InstantiateMsg{"Avatar", std::uint32_t((i % kPerRoom + 1) * 1000 + 1), {}, {}, {}})));
  spin_until([] { return false; }, all, 0.3);

  // Each client streams every 100 ms, the clients spread evenly over the period.
  std::vector<ClientMessage> templates(kClients);
  for (int i = 0; i < kClients; ++i)
    templates[i] = StreamMsg{std::uint32_t((i % kPerRoom + 1) * 1000 + 1),
                             {Vec3{1, 2, 3}, Quat{}, Vec3{4, 5, 6}, Quat{}, 0.5f, 0.25f, 0.125f, 0.0f}};
  Bytes b;
  std::vector<double> next(kClients);
  for (int i = 0; i < kClients; ++i) next[i] = 0.1 * i / kClients;
  std::size_t seq = 0;
  auto t0 = Clock::now();
  std::int64_t cpu0 = 0;
  double wall0 = 0;
  const double warmup = 1.0;
  double last_drain = 0;
  while (true) {
    double t = seconds_since(t0);
    if (!measuring && t >= warmup) {
      measuring = true;
      cpu0 = cpu_ns.load();
      wall0 = t;
    }
    if (t >= warmup + seconds) break;
    for (int i = 0; i < kClients; ++i) {
      if (next[i] > t || seq >= max_msgs) continue;
      next[i] += 0.1;
      std::get<StreamMsg>(templates[i]).values.back() = static_cast<float>(seq);
      encode(templates[i], b);
      sent_at[seq].store(now_ns(), std::memory_order_relaxed);
      ++seq;
      all[i]->send(b, kChannelStream);
    }
    if (t - last_drain > 0.05) {
      for (auto* p : all) p->service();
      last_drain = t;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  double wall1 = seconds_since(t0);
  std::int64_t cpu1 = cpu_ns.load();
  stop = true;
  server_thread.join();
  (void)measured_from;

  std::vector<std::int64_t> lat(timing.latencies_ns.begin() + static_cast<std::ptrdiff_t>(latency_mark.load()),
                                timing.latencies_ns.end());
  std::sort(lat.begin(), lat.end());
  RoomsResult r;
  r.cpu_pct = 100.0 * double(cpu1 - cpu0) / 1e9 / (wall1 - wall0);
  r.p99_ms = lat.empty() ? NAN : lat[lat.size() * 99 / 100] / 1e6;
  r.streams_per_s = double(lat.size()) / (wall1 - wall0);
  return r;
}

void BM_Rooms1000(benchmark::State& state) {
  const char* env = std::getenv("HW_BENCH_ROOMS_SECONDS");
  double seconds = env ? std::atof(env) : 10.0;
  // atof gives 0 for text that isn't a number, so a bad setting falls back to 10 s just as a
  // negative one does.
  if (seconds <= 0) seconds = 10.0;
  for (auto _ : state) {
    RoomsResult r = rooms_1000(seconds);
    state.counters["cpu_pct"] = r.cpu_pct;
    state.counters["p99_ms"] = r.p99_ms;
    state.counters["streams_per_s"] = r.streams_per_s;  // relayed, each to 3 receivers
  }
}
BENCHMARK(BM_Rooms1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- one avatar stream's bytes on the wire --------------------------------------------------
double avatar_stream_bytes_per_s() {
  EnetServerSettings es;
  es.bind_address = "127.0.0.1";
  es.port = 0;
  auto transport = make_enet_server(es);
  if (!transport) std::abort();
  services::InMemoryRoomDirectory dir;
  services::RoomServer server(**transport, dir);
  RoomClient owner, viewer;
  ClientSettings cs;
  cs.address = "127.0.0.1:" + std::to_string((*transport)->port());
  cs.bind_address = "127.70.1.1";
  owner.connect(cs);
  cs.bind_address = "127.70.1.2";
  viewer.connect(cs);
  auto sim_s = [] { return enet_time_get() / 1000.0; };
  auto step = [&] {
    double t = sim_s();
    server.tick(t);
    owner.service(t);
    viewer.service(t);
    enet_time_set(enet_time_get() + 5);
  };
  auto run_until = [&](auto done, double s) {
    for (double end = sim_s() + s; sim_s() < end;) {
      step();
      if (done()) return true;
    }
    return false;
  };
  if (!run_until([&] { return owner.is_connected() && viewer.is_connected(); }, 10)) std::abort();
  owner.create_room("a");
  if (!run_until([&] { return owner.in_room(); }, 5)) std::abort();
  viewer.join_room("a");
  if (!run_until([&] { return viewer.in_room(); }, 5)) std::abort();
  int view = owner.instantiate("Avatar", {}, {});
  run_until([] { return false; }, 2);

  const double window_s = 20;
  // What the wire carries: each datagram also has a 20-byte IPv4 and an 8-byte UDP header.
  auto wire_bytes = [&] {
    TransportStats st = owner.transport_stats();
    return st.bytes_sent + 28 * st.packets_sent;
  };
  std::uint64_t bytes0 = wire_bytes();
  double t_end = sim_s() + window_s;
  float f = 0;
  while (sim_s() < t_end) {
    if (owner.take_stream_tick(sim_s())) {
      f += 0.01f;
      owner.send_stream(view, {Vec3{f, 1, 2}, Quat{0, f, 0, 1}, Vec3{3, f, 4}, Quat{f, 0, 0, 1}, f, 0.5f, -0.5f, 1.0f});
    }
    step();
  }
  return double(wire_bytes() - bytes0) / window_s;
}

void BM_AvatarStreamBytes(benchmark::State& state) {
  for (auto _ : state) state.counters["bytes_per_s"] = avatar_stream_bytes_per_s();
}
BENCHMARK(BM_AvatarStreamBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a late joiner with 100 buffered items ----------------------------------------------------
struct ObjectCounter : RoomListener {
  // Objects and calls go into one count, since the joiner waits for the total and not for either
  // kind.
  int events = 0;
  void on_instantiate(const InstantiateEvent&) override { ++events; }
  void on_rpc(const RpcEvent&) override { ++events; }
};

double late_joiner_ms() {
  services::EmbeddedServerSettings s;
  auto server = services::EmbeddedServer::start(s);
  if (!server) std::abort();
  ClientSettings cs;
  cs.address = (*server)->address();
  RoomClient host, late;
  ObjectCounter counter;
  late.add_listener(&counter);
  auto t0 = Clock::now();
  auto pump = [&](auto done) {
    for (auto start = Clock::now(); seconds_since(start) < 5;) {
      double t = seconds_since(t0);
      host.service(t);
      late.service(t);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  };
  cs.bind_address = "127.70.2.1";
  host.connect(cs);
  cs.bind_address = "127.70.2.2";
  late.connect(cs);
  if (!pump([&] { return host.is_connected() && late.is_connected(); })) std::abort();
  host.create_room("late");
  if (!pump([&] { return host.in_room(); })) std::abort();
  for (int i = 0; i < 50; ++i) {
    int v = host.instantiate("Item", Vec3{float(i), 0, 0}, Quat{}, {std::int32_t{i}});
    host.rpc(v, "Setup", Target::Others, {std::string("state"), std::int32_t{i}}, true);
  }
  pump([] { return false; });  // let everything reach the server
  auto join_t = Clock::now();
  late.join_room("late");
  if (!pump([&] { return counter.events >= 100; })) std::abort();
  return seconds_since(join_t) * 1000;
}

void BM_LateJoiner100(benchmark::State& state) {
  for (auto _ : state) state.counters["ms"] = late_joiner_ms();
}
BENCHMARK(BM_LateJoiner100)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// ---- codec micro-benchmarks ------------------------------------------------------------------
void BM_EncodeAvatarStream(benchmark::State& state) {
  ClientMessage m = StreamMsg{1001, {Vec3{1, 2, 3}, Quat{}, Vec3{4, 5, 6}, Quat{}, 0.5f, 0.25f, 0.125f, 1.0f}};
  Bytes out;
  for (auto _ : state) {
    encode(m, out);
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_DecodeAvatarStream(benchmark::State& state) {
  Bytes b =
      encode(ClientMessage(StreamMsg{1001, {Vec3{1, 2, 3}, Quat{}, Vec3{4, 5, 6}, Quat{}, 0.5f, 0.25f, 0.125f, 1.0f}}));
  for (auto _ : state) {
    auto m = decode_client(b);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_EncodeAvatarStream);
BENCHMARK(BM_DecodeAvatarStream);

void figures(const bench::Results& r, bench::Figures& f) {
  double ours = r.counter("BM_RelayOurs", "msgs_per_s");
  double raw = r.counter("BM_RelayRawEnet", "msgs_per_s");
  f.add("net.relay_msgs_per_s", ours, "msgs/s");
  f.add("net.relay_raw_enet_msgs_per_s", raw, "msgs/s");
  f.add("net.relay_vs_raw_enet", ours / raw, "ratio");
  f.add("net.rooms_1000_cpu_pct", r.counter("BM_Rooms1000", "cpu_pct"), "%");
  f.add("net.rooms_1000_p99_ms", r.counter("BM_Rooms1000", "p99_ms"), "ms");
  double bytes = r.counter("BM_AvatarStreamBytes", "bytes_per_s");
  f.add("net.avatar_stream_bytes_per_s", bytes, "bytes/s");
  f.add("net.avatar_stream_overhead", bytes / (720.0 + 28 * 10), "ratio");
  f.add("net.late_joiner_100_ms", r.counter("BM_LateJoiner100", "ms"), "ms");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
