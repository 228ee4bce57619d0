// hushwood-loadgen: headless players against one or more hushwood-server nodes, on the net/
// library alone. Each player connects from its own 127.x.y.z address (so the servers' per-
// address limits see separate players), joins the lobby, creates or joins a room of four
// (the first of each four creates it, the others join it by name on whatever node they
// reached: across nodes that is a redirect), makes its avatar and streams it at the game's
// rate, sends a call every few seconds and a room chat line at a player's pace; some also
// speak on the global chat. Players are spread round-robin over the nodes given.
//
// Figures come from probes serviced on a thread of their own that wakes every 50 us with a
// short scheduler slice, so that neither the load's own loop nor a late wake-up colours them: probe rooms (four probes
// each, on different nodes) time every stream from the moment its owner puts it on the wire to the moment each receiver
// reads it (one clock for all: one process), and a roaming probe joins rooms on other nodes one after another, timing
// request to joined.
//
// Output (stdout), one "name value" a line: players, in_room, failures, disconnects,
// relay_p50_ms, relay_p99_ms, relay_samples, cross_join_median_ms, cross_join_p99_ms,
// cross_joins; "measuring" when the load is up and the measured window starts, "done" at its
// end. Failures by kind go to stderr.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/hushwood-server/short_slice.hpp"
#include "net/chat_client.hpp"
#include "net/enet_transport.hpp"
#include "net/room_client.hpp"

namespace {

using namespace hw::net;
using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();
double now_s() { return std::chrono::duration<double>(Clock::now() - kStart).count(); }

struct Options {
  std::vector<std::string> nodes;
  int players = 400;
  int room_size = 4;
  double ramp_per_s = 400;
  double measure_s = 20;
  double settle_s = 3;  // after the last player is in, before measuring
  double max_ramp_s = 120;
  int threads = 4;
  int probe_rooms = 3;
  double global_chat_share = 0.02;
  std::string address_base = "127.1";  // players bind 127.1.y.z, probes 127.2.y.z
  std::string app_version = "1";
};

std::string source_address(const std::string& base, int i) {
  // .z runs 1..250, never .0 or .255.
  return base + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

struct Stats {
  std::mutex mu;
  std::map<std::string, int> failures;
  int disconnects = 0;
  std::vector<double> relay_ms;
  std::vector<double> cross_join_ms;
  void fail(const std::string& why) {
    std::lock_guard lock(mu);
    ++failures[why];
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(std::clamp(p * (v.size() - 1), 0.0, double(v.size() - 1)) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// One player. Its room is "<prefix><group>"; the first of the group creates it.
class Player : public RoomListener {
 public:
  Player(int index, std::string room, bool creator, Stats& stats, bool probe, int room_size = 4)
      : index_(index), room_(std::move(room)), creator_(creator), stats_(stats), probe_(probe), room_size_(room_size) {
    client_.add_listener(this);
  }
  ~Player() override { client_.remove_listener(this); }

  bool start(const std::string& node, const std::string& bind, const Options& o) {
    ClientSettings cs;
    cs.address = node;
    cs.bind_address = bind;
    cs.nickname = (probe_ ? "probe" : "p") + std::to_string(index_);
    cs.app_version = o.app_version;
    cs.rejoin = false;
    bind_ = bind;
    node_ = node;
    settings_ = cs;
    return client_.connect(cs);
  }
  void add_chat(const std::string& chat_address, const Options& o) {
    auto parsed = parse_server_address(chat_address);
    if (!parsed) return;
    EnetClientSettings es;
    es.host = parsed->host;
    es.port = parsed->port;
    es.bind_address = bind_;
    chat_ = std::make_unique<ChatClient>(make_enet_client(es),
                                         ChatClientSettings{"hushwood", o.app_version, "lg" + std::to_string(index_),
                                                            "lg" + std::to_string(index_), "eu"});
    chat_->connect();
  }

  void step(double now) {
    now_ = now;
    client_.service(now);
    // A player whose connection failed tries again, as a player would (a few times).
    if (retry_s_ >= 0 && now >= retry_s_ && client_.state() == ClientState::Disconnected) {
      retry_s_ = -1;
      client_.connect(settings_);
    }
    if (chat_) {
      chat_->service();
      if (chat_->state() == ChatState::Connected && !chat_subscribed_)
        chat_subscribed_ = chat_->subscribe("globalChat", 0, 0);
      if (chat_subscribed_ && now >= next_global_s_) {
        next_global_s_ = now + 30 + (index_ % 7);
        chat_->publish("globalChat", "hello from " + std::to_string(index_));
      }
    }
    if (pending_join_s_ >= 0 && now >= pending_join_s_ && client_.state() == ClientState::ConnectedToMaster) {
      pending_join_s_ = -1;
      join_started_s_ = now;
      client_.join_room(room_);
    }
    if (!client_.in_room()) return;
    if (client_.take_stream_tick(now)) {
      // A walk in a circle, as an avatar's stream: position, rotation, speed, grounded, and
      // the send time (the probes' relay figure).
      float a = static_cast<float>(now * 0.5 + index_);
      Vec3 pos{10 * std::cos(a), 0, 10 * std::sin(a)};
      Quat rot{0, std::sin(a / 2), 0, std::cos(a / 2)};
      // A probe stamps it as it leaves and flushes it at once, so its time starts at the
      // owner's send rather than at the top of the loop that got round to it.
      float sent = static_cast<float>(probe_ ? now_s() : now);
      client_.send_stream(view_, {pos, rot, 1.5f, true, sent});
      if (probe_) client_.service(now);
    }
    if (now >= next_call_s_) {
      next_call_s_ = now + 2 + (index_ % 5) * 0.1;
      client_.rpc(1, "Footstep", Target::Others, {std::int32_t(index_)});
    }
    if (now >= next_chat_s_) {
      next_chat_s_ = now + 20 + (index_ % 11);
      client_.rpc(1, "RPC_AddNewMessage", Target::All, {std::string("gg"), std::string(client_.nickname())});
    }
  }

  bool in_room() const { return client_.in_room(); }
  RoomClient& client() { return client_; }

  void on_connected_to_master() override { client_.join_lobby(); }
  void on_joined_lobby() override {
    if (creator_) {
      join_started_s_ = now_;
      client_.create_room(room_, RoomOptions{room_size_});
    } else {
      pending_join_s_ = now_ + 0.05;
    }
  }
  void on_joined_room() override {
    view_ = client_.instantiate("PlayerAvatar", {}, {0, 0, 0, 1});
    next_call_s_ = now_ + 1;
    next_chat_s_ = now_ + 5 + (index_ % 20);
  }
  void on_create_room_failed(int code, const std::string& m) override {
    stats_.fail("create " + std::to_string(code) + " " + m);
    // Back after a lost connection, its room is still there (its seat kept): it joins it.
    if (code == code::kRoomNameTaken) pending_join_s_ = now_ + 0.1;
  }
  void on_join_room_failed(int code, const std::string& m) override {
    if (code == code::kRoomNotFound) {  // its creator is not there yet
      pending_join_s_ = now_ + 0.3;
      return;
    }
    stats_.fail("join " + std::to_string(code) + " " + m);
    pending_join_s_ = now_ + 1;
  }
  void on_disconnected(DisconnectCause c, int code, const std::string& d) override {
    stats_.fail(std::string("disconnected ") + to_string(c) + " " + std::to_string(code) + " " + d);
    if (++tries_ <= 5) retry_s_ = now_ + tries_;
    std::lock_guard lock(stats_.mu);
    ++stats_.disconnects;
  }
  void on_stream(const StreamEvent& ev) override {
    if (!probe_ || !measuring || ev.values.size() < 5) return;
    if (const float* t = std::get_if<float>(&ev.values[4])) {
      std::lock_guard lock(stats_.mu);
      stats_.relay_ms.push_back((now_s() - *t) * 1000);
    }
  }

  static inline std::atomic<bool> measuring{false};

 protected:
  int index_;
  std::string room_;
  bool creator_;
  Stats& stats_;
  bool probe_;
  int room_size_;
  RoomClient client_;
  std::unique_ptr<ChatClient> chat_;
  bool chat_subscribed_ = false;
  std::string bind_, node_;
  ClientSettings settings_;
  int tries_ = 0;
  double retry_s_ = -1;
  double now_ = 0;
  double pending_join_s_ = -1;
  double join_started_s_ = 0;
  double next_call_s_ = 0, next_chat_s_ = 0, next_global_s_ = 0;
  int view_ = 0;
};

// Joins the rooms of the other nodes in turn (leave, join the next), timing each.
class Roamer : public RoomListener {
 public:
  Roamer(std::vector<std::string> rooms, Stats& stats) : rooms_(std::move(rooms)), stats_(stats) {
    client_.add_listener(this);
  }
  bool start(const std::string& node, const std::string& bind) {
    ClientSettings cs;
    cs.address = node;
    cs.bind_address = bind;
    cs.nickname = "roamer";
    cs.rejoin = false;
    return client_.connect(cs);
  }
  void step(double now) {
    now_ = now;
    client_.service(now);
    if (next_s_ >= 0 && now >= next_s_ && client_.state() == ClientState::ConnectedToMaster) {
      next_s_ = -1;
      target_ = (target_ + 1) % rooms_.size();
      started_s_ = now;
      client_.join_room(rooms_[target_]);
    }
  }
  void on_connected_to_master() override { next_s_ = now_ + 0.1; }
  void on_joined_room() override {
    if (Player::measuring) {
      std::lock_guard lock(stats_.mu);
      stats_.cross_join_ms.push_back((now_s() - started_s_) * 1000);
    }
    client_.leave_room();
  }
  void on_left_room() override { next_s_ = now_ + 0.2; }
  void on_join_room_failed(int code, const std::string& m) override {
    stats_.fail("roamer join " + std::to_string(code) + " " + m);
    next_s_ = now_ + 0.5;
  }
  void on_disconnected(DisconnectCause c, int code, const std::string& d) override {
    stats_.fail(std::string("roamer disconnected ") + to_string(c) + " " + d);
  }

 private:
  std::vector<std::string> rooms_;
  Stats& stats_;
  RoomClient client_;
  double now_ = 0, next_s_ = -1, started_s_ = 0;
  std::size_t target_ = 0;
};

void raise_file_limit() {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return;
  rl.rlim_cur = rl.rlim_max;
  setrlimit(RLIMIT_NOFILE, &rl);
  getrlimit(RLIMIT_NOFILE, &rl);
  std::fprintf(stderr, "hushwood-loadgen: open-file limit %llu\n", static_cast<unsigned long long>(rl.rlim_cur));
}

std::string chat_address_of(const std::string& node) {
  auto parsed = parse_server_address(node);
  if (!parsed) return {};
  return parsed->host + ":" + std::to_string(parsed->port + kChatPortOffset);
}

void usage() {
  std::puts(
      "usage: hushwood-loadgen --nodes HOST:PORT[,HOST:PORT...] [options]\n"
      "  --players N            players (default 400), in rooms of --room-size (default 4)\n"
      "  --ramp-per-s N         players started per second (default 400)\n"
      "  --measure-s S          the measured window once every player is in (default 20)\n"
      "  --threads N            threads servicing the players (default 4)\n"
      "  --probe-rooms N        rooms of four probes that time the relay (default 3)\n"
      "  --global-chat-share F  share of players on the global chat (default 0.02)\n"
      "  --address-base A.B     players bind A.B.y.z (default 127.1)\n"
      "  --app-version V        the version players say (default 1)");
}

template <class T>
bool number(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help") {
      usage();
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "hushwood-loadgen: %s needs a value\n", argv[i]);
      return 2;
    }
    std::string_view v = argv[++i];
    bool ok = true;
    if (a == "--nodes") {
      std::string s(v);
      for (std::size_t b = 0; b <= s.size();) {
        std::size_t e = s.find(',', b);
        if (e == std::string::npos) e = s.size();
        if (e > b) o.nodes.push_back(s.substr(b, e - b));
        b = e + 1;
      }
    } else if (a == "--players") ok = number(v, o.players) && o.players > 0;
    else if (a == "--room-size") ok = number(v, o.room_size) && o.room_size > 0 && o.room_size <= 16;
    else if (a == "--ramp-per-s") ok = number(v, o.ramp_per_s) && o.ramp_per_s > 0;
    else if (a == "--measure-s") ok = number(v, o.measure_s) && o.measure_s > 0;
    else if (a == "--threads") ok = number(v, o.threads) && o.threads > 0 && o.threads <= 64;
    else if (a == "--probe-rooms") ok = number(v, o.probe_rooms) && o.probe_rooms >= 0;
    else if (a == "--global-chat-share") ok = number(v, o.global_chat_share);
    else if (a == "--address-base") o.address_base = std::string(v);
    else if (a == "--app-version") o.app_version = std::string(v);
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "hushwood-loadgen: bad option %s %s (see --help)\n", argv[i - 1], argv[i]);
      return 2;
    }
  }
  if (o.nodes.empty()) {
    std::fprintf(stderr, "hushwood-loadgen: --nodes is missing\n");
    return 2;
  }
  for (const std::string& n : o.nodes)
    if (!parse_server_address(n)) {
      std::fprintf(stderr, "hushwood-loadgen: bad node address '%s'\n", n.c_str());
      return 2;
    }
  raise_file_limit();
  Stats stats;

  // The load, split over threads; each thread owns its players.
  std::vector<std::vector<std::unique_ptr<Player>>> shards(o.threads);
  for (int i = 0; i < o.players; ++i) {
    int group = i / o.room_size;
    shards[i % o.threads].push_back(
        std::make_unique<Player>(i, "lg-" + std::to_string(group), i % o.room_size == 0, stats, false, o.room_size));
  }
  // Probes: rooms of four whose members start on different nodes; and one target room per
  // node for the roamer, which starts on the first node.
  std::vector<std::unique_ptr<Player>> probes;
  std::vector<std::string> probe_nodes;
  int probe_index = 0;
  for (int r = 0; r < o.probe_rooms; ++r)
    for (int k = 0; k < 4; ++k) {
      probes.push_back(std::make_unique<Player>(probe_index, "probe-" + std::to_string(r), k == 0, stats, true));
      probe_nodes.push_back(o.nodes[(r + k) % o.nodes.size()]);
      ++probe_index;
    }
  std::vector<std::string> targets;
  for (std::size_t n = 0; n < o.nodes.size(); ++n) {
    targets.push_back("target-" + std::to_string(n));
    probes.push_back(std::make_unique<Player>(probe_index++, targets.back(), true, stats, false, 16));
    probe_nodes.push_back(o.nodes[n]);
  }
  for (std::size_t i = 0; i < probes.size(); ++i)
    if (!probes[i]->start(probe_nodes[i], source_address("127.2", static_cast<int>(i)), o))
      stats.fail("probe could not start");
  Roamer roamer(targets, stats);
  if (o.nodes.size() > 1 && !roamer.start(o.nodes[0], "127.2.200.1")) stats.fail("roamer could not start");

  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t)
    threads.emplace_back([&, t] {
      auto& mine = shards[t];
      std::size_t next = 0;
      while (!stop) {
        double now = now_s();
        // Ramp: player i starts at i / ramp_per_s.
        while (next < mine.size()) {
          Player& p = *mine[next];
          int i = static_cast<int>(next) * o.threads + t;
          if (now < i / o.ramp_per_s) break;
          const std::string& node = o.nodes[i % o.nodes.size()];
          if (!p.start(node, source_address(o.address_base, i), o)) stats.fail("could not start a connection");
          if (o.global_chat_share > 0 && std::fmod(i * o.global_chat_share, 1.0) + o.global_chat_share >= 1.0)
            p.add_chat(chat_address_of(node), o);
          ++next;
          ++started;
        }
        for (std::size_t k = 0; k < next; ++k) mine[k]->step(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  std::thread probe_thread([&] {
    // Woken promptly, and on time: a probe's read is its receive time.
    hw::app::request_short_slice(100);
    ::prctl(PR_SET_TIMERSLACK, 1000UL);
    while (!stop) {
      double now = now_s();
      for (auto& p : probes) p->step(now);
      if (o.nodes.size() > 1) roamer.step(now);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });

  auto count_in_room = [&] {
    int n = 0;
    for (auto& s : shards)
      for (auto& p : s) n += p->in_room();  // a racy read of a flag: only a progress figure
    return n;
  };
  double t0 = now_s();
  int in = 0;
  while (now_s() - t0 < o.max_ramp_s) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    in = count_in_room();
    if (started == o.players && in == o.players) break;
  }
  std::fprintf(stderr, "hushwood-loadgen: %d of %d players in rooms after %.1f s\n", in, o.players, now_s() - t0);
  std::this_thread::sleep_for(std::chrono::duration<double>(o.settle_s));
  std::printf("measuring\n");
  std::fflush(stdout);
  Player::measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.measure_s));
  Player::measuring = false;
  std::printf("done\n");
  std::fflush(stdout);
  in = count_in_room();
  stop = true;
  for (auto& t : threads) t.join();
  probe_thread.join();

  std::lock_guard lock(stats.mu);
  int failures = 0;
  for (auto& [why, n] : stats.failures) {
    failures += n;
    std::fprintf(stderr, "hushwood-loadgen: %d x %s\n", n, why.c_str());
  }
  std::printf("players %d\nin_room %d\nfailures %d\ndisconnects %d\n", o.players, in, failures, stats.disconnects);
  std::printf("relay_p50_ms %.3f\nrelay_p99_ms %.3f\nrelay_samples %zu\n", percentile(stats.relay_ms, 0.5),
              percentile(stats.relay_ms, 0.99), stats.relay_ms.size());
  std::printf("cross_join_median_ms %.3f\ncross_join_p99_ms %.3f\ncross_joins %zu\n",
              percentile(stats.cross_join_ms, 0.5), percentile(stats.cross_join_ms, 0.99), stats.cross_join_ms.size());
  return 0;
}
