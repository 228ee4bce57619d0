#pragma once
// The room server and the chat server inside another process: the client starts it on loopback for solo and
// LAN play, so a fresh machine plays with nothing else running; tests start it for
// loopback ENet scenarios. It runs on its own thread and stops cleanly (peers are told
// "shutting down", the socket is closed) on stop() or destruction.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/expected.hpp"
#include "net/log_categories.hpp"
#include "services/chat_server_settings.hpp"
#include "services/room_directory.hpp"
#include "services/room_server_settings.hpp"

namespace hw::services {

struct EmbeddedServerSettings {
  std::string bind_address = "127.0.0.1";  // "0.0.0.0" to let a LAN join
  std::uint16_t port = 0;                  // 0: any free port; read it back with port()
  RoomServerSettings room;
  // The chat service on its own port: the room port plus net::kChatPortOffset, or any free
  // one when the room port is 0 (read it back with chat_port()).
  bool chat = true;
  ChatServerSettings chat_settings;
  LogSink log_sink;  // none: silent
  LogLevel log_level = LogLevel::Info;
  int poll_ms = 2;  // longest wait for network input per loop
  // Answer LAN discovery (net/lan_discovery.hpp) on this UDP port; a taken port is logged
  // and the rooms run without it.
  bool lan = false;
  std::uint16_t lan_port = 5058;
  std::string lan_name;  // empty: the host name
};

class EmbeddedServer {
 public:
  static Expected<std::unique_ptr<EmbeddedServer>, std::string> start(EmbeddedServerSettings settings);
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string address() const { return bind_address_ + ":" + std::to_string(port_); }
  std::uint16_t chat_port() const { return chat_port_; }  // 0: no chat service
  std::uint16_t lan_port() const { return lan_port_; }    // 0: LAN discovery not answered
  void stop();                                            // idempotent; joins the thread

 private:
  EmbeddedServer() = default;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::uint16_t port_ = 0;
  std::uint16_t chat_port_ = 0;
  std::uint16_t lan_port_ = 0;
  std::string bind_address_;
};

}  // namespace hw::services
