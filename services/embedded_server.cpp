#include "services/embedded_server.hpp"

#include <chrono>

#include "net/chat_client.hpp"
#include "net/enet_transport.hpp"
#include "services/chat_server.hpp"
#include "services/lan_responder.hpp"
#include "services/room_server.hpp"

namespace hw::services {

Expected<std::unique_ptr<EmbeddedServer>, std::string> EmbeddedServer::start(EmbeddedServerSettings s) {
  net::EnetServerSettings es;
  es.bind_address = s.bind_address;
  es.port = s.port;
  es.max_peers = s.room.max_peers;
  es.max_packet_bytes = s.room.max_message_bytes;
  auto transport = net::make_enet_server(es);
  if (!transport) return Unexpected(transport.error());
  std::unique_ptr<net::ServerTransport> chat_transport;
  if (s.chat) {
    net::EnetServerSettings cs = es;
    cs.port = s.port == 0 ? 0 : static_cast<std::uint16_t>(s.port + net::kChatPortOffset);
    cs.max_peers = s.chat_settings.max_peers;
    cs.max_packet_bytes = s.chat_settings.max_message_bytes;
    auto ct = net::make_enet_server(cs);
    // Rooms matter more than chat: a taken chat port leaves the rooms running, chat-less.
    if (ct) chat_transport = std::move(*ct);
    else Logger(s.log_sink, s.log_level).warning(logcat::chat_server, "chat service not started: " + ct.error());
  }

  std::unique_ptr<LanResponder> lan;
  if (s.lan) {
    LanResponderSettings ls;
    ls.bind_address = s.bind_address;
    ls.port = s.lan_port;
    ls.app_id = s.room.app_id;
    ls.name = s.lan_name;
    ls.room_port = (*transport)->port();
    lan = std::make_unique<LanResponder>(ls);
    if (auto opened = lan->open(); !opened) {
      Logger(s.log_sink, s.log_level).warning(logcat::room_server, "LAN discovery not answered: " + opened.error());
      lan.reset();
    }
  }

  std::unique_ptr<EmbeddedServer> self(new EmbeddedServer());
  self->lan_port_ = lan ? lan->port() : 0;
  self->port_ = (*transport)->port();
  self->bind_address_ = s.bind_address;
  self->chat_port_ = chat_transport ? chat_transport->port() : 0;
  // The thread owns the transport, directory and server; only the stop flag is shared.
  self->thread_ = std::thread([stop = &self->stop_, t = std::move(*transport), ct = std::move(chat_transport),
                               lan = std::move(lan), s = std::move(s)]() mutable {
    InMemoryRoomDirectory directory;
    RoomServer server(*t, directory, s.room, Logger(s.log_sink, s.log_level));
    InMemoryChatChannels channels(s.chat_settings.history_per_channel);
    std::unique_ptr<ChatServer> chat;
    if (ct) chat = std::make_unique<ChatServer>(*ct, channels, s.chat_settings, Logger(s.log_sink, s.log_level));
    auto t0 = std::chrono::steady_clock::now();
    auto now = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    while (!stop->load(std::memory_order_relaxed)) {
      server.tick(now(), s.poll_ms);
      if (chat) chat->tick(now(), 0);
      if (lan)
        lan->poll(now(), [&server] {
          RoomServerStats st = server.stats();
          return LanStatus{st.rooms, st.players};
        });
    }
    server.shutdown();
    server.tick(now(), 0);
    if (chat) {
      chat->shutdown();
      chat->tick(now(), 0);
    }
  });
  return self;
}

EmbeddedServer::~EmbeddedServer() { stop(); }

void EmbeddedServer::stop() {
  // Set before the join, or the loop would never end.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace hw::services
