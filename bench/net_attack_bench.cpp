// Room-service attack figures:
//   net.amplification_max: over the attacks of the room service's regression tests, the
//     largest ratio of the bytes the server sent toward one attacker to the bytes that
//     attacker sent (UDP payloads, ENet headers included), measured at a link proxy in front
//     of the real server on simulated time: forged-source connects, cookie requests,
//     half-open handshakes, a join/leave loop over a full replay buffer by a peer that never
//     reads, a byte flood under the message rate, a nickname with control characters.
//   net.flood_honest_p99_ms: the 99th percentile round trip of an honest player's call to
//     another and back, over loopback ENet in real time, while 64 peers (each from its own
//     127.x.y.z address, 16 rooms of four) flood at their limits with 4 KB calls.
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "bench/bench_figures.hpp"
#include "net/enet_transport.hpp"
#include "net/link_simulator.hpp"
#include "net/room_client.hpp"
#include "services/embedded_server.hpp"
#include "services/room_server.hpp"
#include "tests/services/forged_connect.hpp"

namespace {

using namespace hw;
using namespace hw::net;
using hw::services::testing::address_in;
using hw::services::testing::enet_connect_datagram;
using hw::services::testing::fetch_cookie;
using hw::services::testing::UdpSocket;

// A server and a link proxy on simulated time; the attacker goes through the proxy, so the
// proxy's byte counts are exactly what it sent and what it was sent.
struct Arena {
  std::unique_ptr<ServerTransport> transport;
  services::InMemoryRoomDirectory dir;
  std::unique_ptr<services::RoomServer> server;
  std::unique_ptr<UdpLinkProxy> proxy;
  std::vector<RoomClient*> clients;  // serviced with the server (honest players, direct)

  Arena() {
    enet_time_set(1000);
    EnetServerSettings es;
    es.bind_address = "127.0.0.1";
    es.port = 0;
    auto t = make_enet_server(es);
    if (!t) std::abort();
    transport = std::move(*t);
    server = std::make_unique<services::RoomServer>(*transport, dir);
    auto p = UdpLinkProxy::start("127.0.0.1", transport->port(), {}, {}, 0, 3);
    if (!p) std::abort();
    proxy = std::move(*p);
  }
  void step(const std::function<void()>& also = {}) {
    double t = enet_time_get() / 1000.0;
    server->tick(t);
    proxy->pump(t * 1000);
    for (RoomClient* c : clients) c->service(t);
    if (also) also();
    proxy->pump(t * 1000);
    enet_time_set(enet_time_get() + 5);
  }
  void run(double seconds, const std::function<void()>& also = {}) {
    for (double end = enet_time_get() / 1000.0 + seconds; enet_time_get() / 1000.0 < end;) step(also);
  }
  double ratio() const { return proxy->bytes_up() ? double(proxy->bytes_down()) / double(proxy->bytes_up()) : 0; }
};

double forged_connects() {
  Arena a;
  UdpSocket s("127.50.0.1");
  std::mt19937 rng(1);
  for (int i = 0; i < 500; ++i) {
    auto d = enet_connect_datagram(rng(), rng());
    s.send_to(a.proxy->port(), d.data(), d.size());
    a.step();
  }
  a.run(5);
  return a.ratio();
}

double cookie_requests() {
  Arena a;
  UdpSocket s("127.50.0.2");
  std::uint8_t req[kCookieRequestBytes];
  encode_cookie_request(req);
  for (int i = 0; i < 500; ++i) {
    s.send_to(a.proxy->port(), req, sizeof req);
    a.step([&] { s.drain(); });
  }
  a.run(1, [&] { s.drain(); });
  return a.ratio();
}

double half_open() {
  Arena a;
  std::vector<std::unique_ptr<UdpSocket>> socks;
  for (int i = 0; i < 100; ++i) {
    auto s = std::make_unique<UdpSocket>(address_in(51, i));
    std::uint8_t req[kCookieRequestBytes];
    encode_cookie_request(req);
    s->send_to(a.proxy->port(), req, sizeof req);
    std::optional<std::uint32_t> cookie;
    for (int k = 0; k < 20 && !cookie; ++k) {
      a.step();
      std::vector<std::uint8_t> reply;
      if (s->drain(0, &reply)) cookie = parse_cookie_reply(reply);
    }
    if (!cookie) std::abort();
    auto d = enet_connect_datagram(100 + i, *cookie);
    s->send_to(a.proxy->port(), d.data(), d.size());
    socks.push_back(std::move(s));
  }
  a.run(15, [&] {
    for (auto& s : socks) s->drain();
  });
  return a.ratio();
}

// A welcomed peer that then never services its host: it sends, ENet never acknowledges.
struct DeafPeer : ClientTransport::Handler {
  std::unique_ptr<ClientTransport> t;
  bool welcomed = false, connected = false;
  void on_connected() override { connected = true; }
  void on_receive(std::uint8_t, ByteView b) override { welcomed |= peek_type(b) == std::uint8_t(MsgType::Welcome); }
  void on_disconnected() override {}
  void send(const ClientMessage& m) {
    t->send(kChannelControl, encode(m));
    t->flush();
  }
};

std::unique_ptr<DeafPeer> deaf_peer(Arena& a, const std::string& bind, const std::string& nickname = "deaf") {
  auto p = std::make_unique<DeafPeer>();
  EnetClientSettings es;
  es.port = a.proxy->port();
  es.bind_address = bind;
  p->t = make_enet_client(es);
  p->t->connect();
  for (int i = 0; i < 400 && !p->connected; ++i) a.step([&] { p->t->service(*p); });
  p->send(HelloMsg{kProtocolVersion, "hushwood", "1", nickname});
  for (int i = 0; i < 400 && !p->welcomed && p->t->state() == LinkState::Connected; ++i)
    a.step([&] { p->t->service(*p); });
  return p;
}

double deaf_join_leave() {
  Arena a;
  RoomClient host;
  ClientSettings cs;
  cs.address = "127.0.0.1:" + std::to_string(a.transport->port());
  cs.bind_address = "127.50.1.1";
  host.connect(cs);
  a.clients.push_back(&host);
  a.run(1);
  host.create_room("r");
  a.run(0.5);
  for (int i = 0; i < 60; ++i) host.instantiate("Crate", {}, {}, {std::string(490, 'x'), std::string(490, 'y')});
  a.run(0.5);
  auto p = deaf_peer(a, "127.50.1.2");
  for (int i = 0; i < 200; ++i) {
    p->send(JoinRoomMsg{"r"});
    p->send(LeaveRoomMsg{});
    a.step();
  }
  a.run(20);
  a.clients.clear();
  return a.ratio();
}

double byte_flood() {
  Arena a;
  RoomClient host;
  ClientSettings cs;
  cs.address = "127.0.0.1:" + std::to_string(a.transport->port());
  cs.bind_address = "127.50.2.1";
  host.connect(cs);
  a.clients.push_back(&host);
  a.run(1);
  host.create_room("r");
  a.run(0.5);
  RoomClient flood;
  ClientSettings fs = cs;
  fs.address = "127.0.0.1:" + std::to_string(a.proxy->port());
  fs.bind_address = "127.50.2.2";
  flood.connect(fs);
  a.clients.push_back(&flood);
  a.run(1);
  flood.join_room("r");
  a.run(0.5);
  Values big(8, std::string(490, 'x'));
  for (int i = 0; i < 400 && flood.in_room(); ++i) {
    flood.rpc(1, "Spam", Target::Others, big);
    a.step();
  }
  a.run(5);
  a.clients.clear();
  return a.ratio();
}

double control_nickname() {
  Arena a;
  auto p = deaf_peer(a, "127.50.3.1", "eve\n[warning] room-server: forged");
  a.run(2, [&] { p->t->service(*p); });
  return a.ratio();
}

void BM_Amplification(benchmark::State& state) {
  for (auto _ : state) {
    double worst = 0;
    struct Attack {
      const char* name;
      double (*run)();
    };
    for (const Attack& at : {Attack{"forged_connects", forged_connects}, Attack{"cookie_requests", cookie_requests},
                             Attack{"half_open", half_open}, Attack{"deaf_join_leave", deaf_join_leave},
                             Attack{"byte_flood", byte_flood}, Attack{"control_nickname", control_nickname}}) {
      double r = at.run();
      std::fprintf(stderr, "amplification %s: %.3f\n", at.name, r);
      state.counters[at.name] = r;
      worst = std::max(worst, r);
    }
    state.counters["max"] = worst;
  }
}
BENCHMARK(BM_Amplification)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- honest players' round trip under a flood -------------------------------------------------
using Clock = std::chrono::steady_clock;
double now_s() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

struct Pinger : RoomListener {
  RoomClient* client = nullptr;
  int view = 0;
  std::vector<double> rtts_ms;
  bool echo = false;  // the other side: answers each ping
  void on_rpc(const RpcEvent& ev) override {
    if (echo && ev.method == "Ping") client->rpc(view, "Pong", Target::Others, ev.args);
    if (!echo && ev.method == "Pong" && !ev.args.empty())
      rtts_ms.push_back((now_s() - std::get<float>(ev.args[0]) - base) * 1000);
  }
  double base = 0;
};

double flood_honest_p99_ms() {
  services::EmbeddedServerSettings ss;
  auto server = services::EmbeddedServer::start(ss);
  if (!server) std::abort();
  std::string address = "127.0.0.1:" + std::to_string((*server)->port());
  auto settings_for = [&](const std::string& bind) {
    ClientSettings cs;
    cs.address = address;
    cs.bind_address = bind;
    return cs;
  };
  auto wait = [](const std::vector<RoomClient*>& cs, const std::function<bool()>& done, double timeout_s) {
    for (double end = now_s() + timeout_s; now_s() < end;) {
      for (RoomClient* c : cs) c->service(now_s());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  };

  // 64 flooders in 16 rooms.
  std::vector<std::unique_ptr<RoomClient>> flooders;
  std::vector<RoomClient*> fl;
  for (int i = 0; i < 64; ++i) {
    flooders.push_back(std::make_unique<RoomClient>());
    flooders.back()->connect(settings_for(address_in(52, i)));
    fl.push_back(flooders.back().get());
  }
  if (!wait(
          fl, [&] { return std::all_of(fl.begin(), fl.end(), [](RoomClient* c) { return c->is_connected(); }); }, 20))
    std::abort();
  for (int i = 0; i < 64; i += 4) fl[i]->create_room("flood" + std::to_string(i));
  wait(
      fl, [&] { return fl[60]->in_room(); }, 10);
  for (int i = 0; i < 64; ++i)
    if (i % 4) fl[i]->join_room("flood" + std::to_string(i / 4 * 4));
  if (!wait(
          fl, [&] { return std::all_of(fl.begin(), fl.end(), [](RoomClient* c) { return c->in_room(); }); }, 20))
    std::abort();
  std::vector<int> views;
  for (RoomClient* c : fl) views.push_back(c->instantiate("Avatar", {}, {}));

  // Two honest players in their own room.
  RoomClient a, b;
  Pinger pa, pb;
  a.connect(settings_for("127.53.0.1"));
  b.connect(settings_for("127.53.0.2"));
  std::vector<RoomClient*> honest{&a, &b};
  wait(
      honest, [&] { return a.is_connected() && b.is_connected(); }, 10);
  a.create_room("honest");
  wait(
      honest, [&] { return a.in_room(); }, 5);
  b.join_room("honest");
  wait(
      honest, [&] { return b.in_room(); }, 5);
  pa.client = &a;
  pb.client = &b;
  pb.echo = true;
  pa.view = a.instantiate("Avatar", {}, {});
  pb.view = b.instantiate("Avatar", {}, {});
  pa.base = pb.base = now_s();
  a.add_listener(&pa);
  b.add_listener(&pb);

  std::atomic<bool> stop{false};
  std::thread flood_thread([&] {
    // Each flooder at its byte budget: 4 KB calls, four a second.
    Values big(8, std::string(490, 'x'));
    double next = now_s();
    while (!stop) {
      double t = now_s();
      if (t >= next) {
        for (std::size_t i = 0; i < fl.size(); ++i) fl[i]->rpc(views[i], "Spam", Target::Others, big);
        next += 0.25;
      }
      for (RoomClient* c : fl) c->service(t);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const double run_s = 10;
  double next_ping = now_s() + 1;
  for (double end = now_s() + run_s; now_s() < end;) {
    double t = now_s();
    if (t >= next_ping) {
      a.rpc(pa.view, "Ping", Target::Others, {static_cast<float>(t - pa.base)});
      next_ping += 0.05;
    }
    a.service(t);
    b.service(t);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop = true;
  flood_thread.join();
  int in_room = 0;
  for (RoomClient* c : fl) in_room += c->in_room();
  std::fprintf(stderr, "flood: %d of 64 flooders still in their rooms, %zu round trips\n", in_room, pa.rtts_ms.size());
  a.remove_listener(&pa);
  b.remove_listener(&pb);
  std::vector<double> r = pa.rtts_ms;
  if (r.empty()) return NAN;
  std::sort(r.begin(), r.end());
  return r[r.size() * 99 / 100];
}

void BM_FloodHonestRoundTrip(benchmark::State& state) {
  for (auto _ : state) state.counters["p99_ms"] = flood_honest_p99_ms();
}
BENCHMARK(BM_FloodHonestRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

void figures(const bench::Results& r, bench::Figures& f) {
  f.add("net.amplification_max", r.counter("BM_Amplification", "max"), "ratio");
  f.add("net.flood_honest_p99_ms", r.counter("BM_FloodHonestRoundTrip", "p99_ms"), "ms");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
