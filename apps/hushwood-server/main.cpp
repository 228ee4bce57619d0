// hushwood-server: the room server as a program. Flags override the defaults of
// RoomServerSettings; `--help` lists them. Stops cleanly on SIGINT or SIGTERM.
#include <poll.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/hushwood-server/admin_commands.hpp"
#include "apps/hushwood-server/admin_console.hpp"
#include "apps/hushwood-server/metrics_endpoint.hpp"
#include "apps/hushwood-server/short_slice.hpp"
#include "net/chat_client.hpp"
#include "net/enet_transport.hpp"
#include "net/log_categories.hpp"
#include "services/chat_server.hpp"
#include "services/cluster/redis_chat_channels.hpp"
#include "services/cluster/redis_directory.hpp"
#include "services/lan_responder.hpp"
#include "services/room_server.hpp"
#include "services/server_metrics.hpp"

namespace {

// The handler only sets this flag, since little else is allowed inside a signal handler. The loop
// in main tests it between ticks, so a signal takes effect once the current tick returns.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

void usage() {
  std::puts(
      "usage: hushwood-server [options]\n"
      "       hushwood-server admin [--socket PATH | --admin [HOST:]PORT] [--token-file FILE] COMMAND...\n"
      "                           runs one admin command (\"help\" lists them) on a running server\n"
      "  --config FILE            settings file of \"name = value\" lines, a name being an option\n"
      "                           below without its dashes (a flag: its name alone); the command\n"
      "                           line wins over it\n"
      "  --metrics [HOST:]PORT    serve Prometheus metrics over HTTP at /metrics (HOST default 127.0.0.1)\n"
      "  --admin-socket PATH      admin console on a Unix socket of mode 0600\n"
      "  --admin [HOST:]PORT      admin console over TCP (HOST default 127.0.0.1)\n"
      "  --admin-token-file FILE  the token every admin command must present (needed by the console)\n"
      "  --lan                    answer LAN discovery so players on this network list the server\n"
      "  --lan-port N             LAN discovery UDP port (default 5058)\n"
      "  --lan-name NAME          the name players see in their LAN list (default: the host name)\n"
      "  --port N                 UDP port (default 5055)\n"
      "  --bind ADDRESS           IPv4 address to bind (default 0.0.0.0)\n"
      "  --log-level LEVEL        debug, info, warning, error, off (default info)\n"
      "  --app-id ID              application id clients must present (default hushwood)\n"
      "  --app-version V          required application version (default: any)\n"
      "  --max-peers N            welcomed clients; the next hears \"server full\" (default 4000, at most 4031)\n"
      "  --max-rooms N            rooms (default 2048)\n"
      "  --max-players N          players per room cap (default 16)\n"
      "  --max-buffered N         buffered items per room (default 512)\n"
      "  --max-message-bytes N    one message (default 4096)\n"
      "  --msgs-per-s N           per-peer message rate (default 240; burst is twice that)\n"
      "  --connects-per-s N       connection attempts per address per second (default 10)\n"
      "  --bytes-per-s N          per-peer byte rate (default 16384; burst is four times that;\n"
      "                           an address may send four times the peer's rate)\n"
      "  --max-queued-bytes N     bytes queued for one peer before it is dropped (default 1048576)\n"
      "  --idle-timeout-s N       drop a peer in no room or lobby that sends nothing (default 120)\n"
      "  --rejoin-ttl-s N         keep a dropped player's seat this long, 0 for never (default 60)\n"
      "  --chat-port N            chat service UDP port (default: the room port + 1; 0: no chat)\n"
      "  --chat-history N         lines kept per chat channel (default 100)\n"
      "  --chat-max-text N        bytes of one chat line (default 256)\n"
      "  --chat-per-s N           chat lines per user per second (default 1; burst is three times that)\n"
      "  --chat-region R          a chat region served (repeat for more; default: any)\n"
      "cluster mode (docs/deploy.md):\n"
      "  --redis HOST:PORT        keep the room directory and the chat channels in this Redis\n"
      "  --public-address H:P     where players reach this node (default: the bind address and port;\n"
      "                           needed when binding 0.0.0.0)\n"
      "  --node-id ID             this node's name in the directory (default: the public address)\n"
      "  --directory-ttl-s N      a dead node's rooms leave the lobby within this (default 5)\n"
      "  --redis-prefix P         prefix of every key and channel (default hw:)");
}

// The whole text must be one number that fits T. Empty text, a leading space or plus sign and an
// out-of-range value fail through ec; "12x" reads 12 but stops at the x, so the end test refuses
// it.
template <class T>
bool parse_number(std::string_view text, T& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

// The settings file as options: "port = 5055" reads as "--port 5055". Blank lines and lines
// starting with # are skipped; anything else without a "=" is an error naming its line.
bool read_settings_file(const std::string& path, std::vector<std::string>& args) {
  std::ifstream f(path);
  if (!f) {
    std::fprintf(stderr, "hushwood-server: cannot read the settings file %s\n", path.c_str());
    return false;
  }
  auto trim = [](std::string s) {
    const char* ws = " \t\r";
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
  };
  std::string line;
  for (int n = 1; std::getline(f, line); ++n) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    std::string name = trim(line.substr(0, eq));
    if (name.empty() || name == "config" || name.find_first_of(" \t") != std::string::npos) {
      std::fprintf(stderr, "hushwood-server: %s:%d: expected \"name = value\" or a flag's name\n", path.c_str(), n);
      return false;
    }
    args.push_back("--" + name);
    if (eq != std::string::npos) args.push_back(trim(line.substr(eq + 1)));
  }
  return true;
}

}  // namespace

namespace {
using namespace hw;

// Every setting of the program, from the settings file and the command line.
struct Options {
  services::RoomServerSettings settings;
  net::EnetServerSettings enet;
  LogLevel level = LogLevel::Info;
  services::ChatServerSettings chat;
  int chat_port = -1;
  std::string redis, public_address, node_id, redis_prefix = "hw:";
  double directory_ttl_s = 5;
  bool lan = false;
  services::LanResponderSettings lan_settings;
  std::string metrics_host;
  int metrics_port = -1;
  std::string admin_socket, admin_host, admin_token_file;
  int admin_port = -1;
};

// -1 when the options are good; else the exit code (0 after --help).
int parse_options(std::vector<std::string> arg_text, Options& o) {
  std::vector<char*> arg_ptrs;
  for (auto& a : arg_text) arg_ptrs.push_back(a.data());
  int argc = static_cast<int>(arg_ptrs.size());
  char** argv = arg_ptrs.data();
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    }
    if (a == "--lan") {
      o.lan = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "hushwood-server: %s needs a value\n", argv[i]);
      return 2;
    }
    std::string_view v = argv[++i];
    bool ok = true;
    double d = 0;
    if (a == "--port") ok = parse_number(v, o.enet.port);
    else if (a == "--bind") o.enet.bind_address = std::string(v);
    else if (a == "--log-level") {
      o.level = parse_log_level(v, LogLevel::Off);
      ok = v == to_string(o.level);
    } else if (a == "--app-id") o.settings.app_id = std::string(v);
    else if (a == "--app-version") o.settings.app_version = std::string(v);
    else if (a == "--max-peers") ok = parse_number(v, o.settings.max_peers);
    else if (a == "--max-rooms") ok = parse_number(v, o.settings.max_rooms);
    else if (a == "--max-players") ok = parse_number(v, o.settings.max_players_per_room);
    else if (a == "--max-buffered") ok = parse_number(v, o.settings.max_buffered_per_room);
    else if (a == "--max-message-bytes") ok = parse_number(v, o.settings.max_message_bytes);
    else if (a == "--msgs-per-s") {
      ok = parse_number(v, d) && d > 0;
      o.settings.messages_per_s = d;
      o.settings.message_burst = 2 * d;
    } else if (a == "--bytes-per-s") {
      ok = parse_number(v, d) && d > 0;
      o.settings.bytes_per_s = d;
      o.settings.byte_burst = 4 * d;
      o.settings.address_bytes_per_s = 4 * d;
      o.settings.address_byte_burst = 16 * d;
    } else if (a == "--max-queued-bytes") ok = parse_number(v, o.settings.max_queued_bytes_per_peer);
    else if (a == "--idle-timeout-s") ok = parse_number(v, o.settings.idle_timeout_s) && o.settings.idle_timeout_s > 0;
    else if (a == "--rejoin-ttl-s")
      ok = parse_number(v, o.settings.rejoin_ttl_s) && o.settings.rejoin_ttl_s >= 0 && o.settings.rejoin_ttl_s <= 65535;
    else if (a == "--connects-per-s") {
      ok = parse_number(v, d) && d > 0;
      o.settings.connects_per_address_per_s = d;
      o.settings.connect_burst_per_address = 2 * d;
    } else if (a == "--chat-port") ok = parse_number(v, o.chat_port) && o.chat_port >= 0 && o.chat_port <= 65535;
    else if (a == "--chat-history") ok = parse_number(v, o.chat.history_per_channel);
    else if (a == "--chat-max-text") ok = parse_number(v, o.chat.max_text_bytes) && o.chat.max_text_bytes <= 1024;
    else if (a == "--chat-region") o.chat.regions.push_back(std::string(v));
    else if (a == "--redis") o.redis = std::string(v);
    else if (a == "--public-address") o.public_address = std::string(v);
    else if (a == "--node-id") o.node_id = std::string(v);
    else if (a == "--redis-prefix") o.redis_prefix = std::string(v);
    else if (a == "--directory-ttl-s") ok = parse_number(v, o.directory_ttl_s) && o.directory_ttl_s >= 1;
    else if (a == "--lan-port") ok = parse_number(v, o.lan_settings.port);
    else if (a == "--metrics") ok = app::parse_host_port(std::string(v), o.metrics_host, o.metrics_port);
    else if (a == "--admin-socket") o.admin_socket = std::string(v);
    else if (a == "--admin") ok = app::parse_host_port(std::string(v), o.admin_host, o.admin_port);
    else if (a == "--admin-token-file") o.admin_token_file = std::string(v);
    else if (a == "--lan-name") {
      o.lan_settings.name = std::string(v);
      ok = !v.empty() && v.size() <= net::kLanMaxName;
    } else if (a == "--chat-per-s") {
      ok = parse_number(v, d) && d > 0;
      o.chat.publish_per_s = d;
      o.chat.publish_burst = 3 * d;
    } else {
      std::fprintf(stderr, "hushwood-server: unknown option %s (see --help)\n", argv[i - 1]);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "hushwood-server: bad value '%s' for %s\n", argv[i], argv[i - 1]);
      return 2;
    }
  }
  return -1;
}

// The settings file's options first, so that the command line overrides them; nothing when
// the file cannot be read.
std::optional<std::vector<std::string>> gather_arguments(int raw_argc, char** raw_argv) {
  std::vector<std::string> arg_text{raw_argv[0]};
  for (int i = 1; i < raw_argc; ++i) {
    if (std::string_view(raw_argv[i]) != "--config") continue;
    if (i + 1 >= raw_argc) {
      std::fprintf(stderr, "hushwood-server: --config needs a value\n");
      return std::nullopt;
    }
    if (!read_settings_file(raw_argv[i + 1], arg_text)) return std::nullopt;
  }
  for (int i = 1; i < raw_argc; ++i) {
    if (std::string_view(raw_argv[i]) == "--config") {
      ++i;
      continue;
    }
    arg_text.push_back(raw_argv[i]);
  }
  return arg_text;
}

}  // namespace

// `hushwood-server admin ...`: one command to a running server, its answer on stdout.
int run_admin_client(int argc, char** argv) {
  std::string socket_path = "/run/hushwood/admin.sock", host, token_file = "/etc/hushwood/admin-token";
  int port = -1;
  int i = 2;
  for (; i + 1 < argc; i += 2) {
    std::string_view a = argv[i];
    if (a == "--socket") socket_path = argv[i + 1];
    else if (a == "--token-file") token_file = argv[i + 1];
    else if (a == "--admin") {
      if (!app::parse_host_port(argv[i + 1], host, port)) {
        std::fprintf(stderr, "hushwood-server admin: --admin wants [HOST:]PORT\n");
        return 2;
      }
      socket_path.clear();
    } else {
      break;
    }
  }
  std::string command;
  for (; i < argc; ++i) {
    std::string word = argv[i];
    bool spaced = word.find(' ') != std::string::npos;
    command += (command.empty() ? "" : " ") + (spaced ? "\"" + word + "\"" : word);
  }
  auto token = app::read_token_file(token_file);
  if (!token) {
    std::fprintf(stderr, "hushwood-server admin: %s\n", token.error().c_str());
    return 2;
  }
  auto lines = app::admin_request(socket_path, host, port, *token, command.empty() ? "help" : command);
  if (!lines) {
    std::fprintf(stderr, "hushwood-server admin: %s\n", lines.error().c_str());
    return 1;
  }
  for (const auto& l : *lines) std::printf("%s\n", l.c_str());
  return !lines->empty() && (*lines)[0].starts_with("ok") ? 0 : 1;
}

int main(int raw_argc, char** raw_argv) {
  using namespace hw;
  if (raw_argc > 1 && std::string_view(raw_argv[1]) == "admin") return run_admin_client(raw_argc, raw_argv);
  auto args = gather_arguments(raw_argc, raw_argv);
  if (!args) return 2;
  Options opts;
  if (int code = parse_options(*args, opts); code >= 0) return code;
  auto& settings = opts.settings;
  auto& enet = opts.enet;
  auto& level = opts.level;
  auto& chat = opts.chat;
  auto& chat_port = opts.chat_port;
  auto& redis = opts.redis;
  auto& public_address = opts.public_address;
  auto& node_id = opts.node_id;
  auto& redis_prefix = opts.redis_prefix;
  auto& directory_ttl_s = opts.directory_ttl_s;
  auto& lan = opts.lan;
  auto& lan_settings = opts.lan_settings;
  auto& metrics_host = opts.metrics_host;
  auto& metrics_port = opts.metrics_port;
  // ENet's slots (connected peers plus the handshake reserve) stop at 4095.
  if (settings.max_peers + enet.max_handshakes > 4095) {
    std::fprintf(stderr, "hushwood-server: --max-peers at most %zu\n", 4095 - enet.max_handshakes);
    return 2;
  }
  enet.max_peers = settings.max_peers;
  enet.max_packet_bytes = settings.max_message_bytes;
  std::string redis_host;
  int redis_port = 0;
  if (!redis.empty() && !services::cluster::parse_host_port(redis, redis_host, redis_port)) {
    std::fprintf(stderr, "hushwood-server: --redis wants HOST:PORT, not '%s'\n", redis.c_str());
    return 2;
  }
  if (!public_address.empty()) {
    std::string h;
    int port = 0;
    if (!services::cluster::parse_host_port(public_address, h, port)) {
      std::fprintf(stderr, "hushwood-server: --public-address wants HOST:PORT, not '%s'\n", public_address.c_str());
      return 2;
    }
  }

  Logger log(stderr_sink(), level);
  // This thread is the relay's loop (short_slice.hpp says why).
  if (!app::request_short_slice(100))
    log.info(logcat::server_app, "the scheduler refused a short slice: on a busy host, relaying may wait a few ms");
  auto transport = net::make_enet_server(enet);
  if (!transport) {
    log.error(logcat::server_app, transport.error());
    return 1;
  }

  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  chat.app_id = settings.app_id;
  chat.app_version = settings.app_version;
  std::unique_ptr<net::ServerTransport> chat_transport;
  if (chat_port != 0) {
    net::EnetServerSettings ce = enet;
    ce.port = chat_port > 0 ? static_cast<std::uint16_t>(chat_port)
                            : static_cast<std::uint16_t>((*transport)->port() + net::kChatPortOffset);
    ce.max_peers = chat.max_peers;
    ce.max_packet_bytes = chat.max_message_bytes;
    auto ct = net::make_enet_server(ce);
    if (!ct) {
      log.error(logcat::server_app, "chat service: " + ct.error());
      return 1;
    }
    chat_transport = std::move(*ct);
  }

  // Cluster mode: the directory and the chat channels in Redis; otherwise in this process.
  std::unique_ptr<services::RoomDirectory> directory;
  std::unique_ptr<services::ChatChannels> channels;
  services::cluster::RedisDirectory* redis_directory = nullptr;
  services::cluster::RedisChatChannels* redis_chat = nullptr;
  if (!redis.empty()) {
    if (public_address.empty()) {
      if (enet.bind_address == "0.0.0.0") {
        log.error(logcat::server_app, "--redis needs --public-address: other nodes send players there");
        return 2;
      }
      public_address = enet.bind_address + ":" + std::to_string((*transport)->port());
    }
    // A run of its own: a node restarted under the same name does not take over rooms it
    // no longer has.
    std::random_device rd;
    settings.server_id = (node_id.empty() ? public_address : node_id) + "/" + std::to_string(rd() % 1000000);
    settings.public_address = public_address;
    services::cluster::RedisLinkSettings link;
    link.host = redis_host;
    link.port = redis_port;
    services::cluster::RedisDirectorySettings ds;
    ds.link = link;
    ds.prefix = redis_prefix;
    ds.ttl_s = directory_ttl_s;
    ds.refresh_s = std::min(1.0, directory_ttl_s / 3);
    auto d = std::make_unique<services::cluster::RedisDirectory>(ds, log);
    redis_directory = d.get();
    directory = std::move(d);
    services::cluster::RedisChatSettings cs;
    cs.link = link;
    cs.prefix = redis_prefix;
    cs.history_per_channel = chat.history_per_channel;
    auto c = std::make_unique<services::cluster::RedisChatChannels>(cs, log);
    redis_chat = c.get();
    channels = std::move(c);
    log.info(logcat::server_app, "cluster node " + settings.server_id + " at " + public_address + ", Redis " + redis);
  } else {
    directory = std::make_unique<services::InMemoryRoomDirectory>();
    channels = std::make_unique<services::InMemoryChatChannels>(chat.history_per_channel);
  }
  auto server_owner = std::make_unique<services::RoomServer>(**transport, *directory, settings, log);
  services::RoomServer& server = *server_owner;
  std::unique_ptr<services::ChatServer> chat_server;
  if (chat_transport) {
    chat_server = std::make_unique<services::ChatServer>(*chat_transport, *channels, chat, log);
    log.info(logcat::server_app, "chat on " + enet.bind_address + ":" + std::to_string(chat_transport->port()));
  }
  std::unique_ptr<services::LanResponder> lan_responder;
  if (lan) {
    lan_settings.bind_address = enet.bind_address;
    lan_settings.app_id = settings.app_id;
    lan_settings.room_port = (*transport)->port();
    lan_responder = std::make_unique<services::LanResponder>(lan_settings);
    if (auto opened = lan_responder->open(); !opened) {
      log.error(logcat::server_app, "LAN discovery: " + opened.error());
      return 1;
    }
    log.info(logcat::server_app, "LAN discovery on " + enet.bind_address + ":" + std::to_string(lan_responder->port()));
  }
  std::unique_ptr<app::MetricsEndpoint> metrics_endpoint;
  services::ServerMetrics metrics;
  if (metrics_port >= 0) {
    auto started = app::MetricsEndpoint::start(metrics_host, metrics_port);
    if (!started) {
      log.error(logcat::server_app, started.error());
      return 1;
    }
    metrics_endpoint = std::move(*started);
    log.info(logcat::server_app,
             "metrics on http://" + metrics_host + ":" + std::to_string(metrics_endpoint->port()) + "/metrics");
  }
  log.info(logcat::server_app, "listening on " + enet.bind_address + ":" + std::to_string((*transport)->port()));
  auto t0 = std::chrono::steady_clock::now();
  auto now = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  // In cluster mode the loop also wakes for its Redis links, so a directory answer or a
  // chat line is handled when it comes, not at the next timeout.
  // A busy node also gathers a millisecond of input into each tick: a third of the players
  // each would otherwise wake it for nearly every datagram, and every tick walks all its
  // peers and flushes them, so the nodes together would spend more than one server does.
  const int wait_ms = 10;
  std::vector<pollfd> wait_set;
  auto last_wake = std::chrono::steady_clock::now();
  auto wait_for_input = [&] {
    if (!redis_directory) {
      (*transport)->wait_for_input(wait_ms);
      return;
    }
    std::this_thread::sleep_until(last_wake + std::chrono::milliseconds(1));
    wait_set.clear();
    auto add = [&](int fd, short events) {
      if (fd >= 0) wait_set.push_back(pollfd{fd, events, 0});
    };
    add((*transport)->input_fd(), POLLIN);
    if (chat_transport) add(chat_transport->input_fd(), POLLIN);
    for (services::cluster::RedisLink* l : {&redis_directory->link(), &redis_chat->commands(), &redis_chat->lines()}) {
      int fd = -1;
      short events = 0;
      if (l->wait_spec(fd, events)) add(fd, events);
    }
    ::poll(wait_set.data(), wait_set.size(), wait_ms);
    last_wake = std::chrono::steady_clock::now();
  };
  // ---- admin console ----
  double shutdown_at_s = -1;
  std::unique_ptr<app::AdminConsole> admin;
  app::AdminContext admin_ctx{server, {}, {}};
  admin_ctx.reload = [&]() -> std::string {
    auto again = gather_arguments(raw_argc, raw_argv);
    Options fresh;
    if (!again || parse_options(*again, fresh) >= 0) return "the settings do not read; nothing changed (see the log)";
    server.set_limits(fresh.settings);
    return {};
  };
  admin_ctx.shutdown = [&](double in_s, const std::string& reason) {
    server.broadcast("The server shuts down in " + std::to_string(static_cast<int>(in_s)) + " s" +
                     (reason.empty() ? "" : ": " + reason));
    shutdown_at_s = now() + in_s;
    log.warning(logcat::server_app, "shutdown asked by the operator, in " + std::to_string(in_s) + " s");
  };
  if (!opts.admin_socket.empty() || opts.admin_port >= 0) {
    if (opts.admin_token_file.empty()) {
      log.error(logcat::server_app, "the admin console needs --admin-token-file");
      return 2;
    }
    auto token = app::read_token_file(opts.admin_token_file);
    if (!token) {
      log.error(logcat::server_app, token.error());
      return 2;
    }
    admin = std::make_unique<app::AdminConsole>(
        *token, [&admin_ctx](const std::string& line) { return app::run_admin_command(line, admin_ctx); });
    if (!opts.admin_socket.empty()) {
      if (auto ok = admin->listen_unix(opts.admin_socket); !ok) {
        log.error(logcat::server_app, ok.error());
        return 1;
      }
      log.info(logcat::server_app, "admin console on " + opts.admin_socket);
    }
    if (opts.admin_port >= 0) {
      if (auto ok = admin->listen_tcp(opts.admin_host, opts.admin_port); !ok) {
        log.error(logcat::server_app, ok.error());
        return 1;
      }
      log.info(logcat::server_app, "admin console on " + opts.admin_host + ":" + std::to_string(admin->tcp_port()));
    }
  }

  double next_sample_s = 0;
  while (!g_stop) {
    if (shutdown_at_s >= 0 && now() >= shutdown_at_s) break;
    // The wait is apart from the tick, so the tick's time is the server's work alone.
    wait_for_input();
    double tick_start = now();
    server.tick(tick_start, 0);
    if (chat_server) chat_server->tick(now(), 0);  // chat waits on the room loop: a few ms more for a line is fine
    if (lan_responder)
      lan_responder->poll(now(), [&server] {
        services::RoomServerStats st = server.stats();
        return services::LanStatus{st.rooms, st.players};
      });
    if (admin) admin->poll(now());
    double tick_end = now();
    metrics.add_tick(tick_end - tick_start);
    if (metrics_endpoint && tick_end >= next_sample_s) {
      next_sample_s = tick_end + 1.0;
      services::ChatServerStats chat_stats;
      if (chat_server) chat_stats = chat_server->stats();
      metrics.sample(tick_end, server.stats(), (*transport)->stats(), chat_server ? &chat_stats : nullptr);
      metrics_endpoint->publish(metrics.text());
    }
  }
  log.info(logcat::server_app, "stopping");
  server.shutdown();
  server.tick(now(), 0);
  if (chat_server) {
    chat_server->shutdown();
    chat_server->tick(now(), 0);
  }
  server_owner.reset();  // releases its rooms in the directory
  if (redis_directory) redis_directory->drain(1.0);
  return 0;
}
