// libFuzzer target for the room client: the fuzzer plays the server. The client is
// connected and in a room of two on the in-process transport, then receives the fuzzer's
// bytes as messages while its owner keeps using it. A hostile or broken server must not
// crash a player: the client may only hang up.
//
// Record: u8 selector, u8 length, `length` bytes. selector 0xFF: the owner acts (by
// length: report level progress, instantiate, call, stream, leave, nickname, join by name,
// random join); other selectors: a message on channel selector % 3 (control, stream,
// voice). A redirect is followed to the same fuzzer-played server (a new connection on the
// hub).
#include <cstdint>
#include <memory>

#include "net/inproc_transport.hpp"
#include "net/room_client.hpp"
#include "net/wire.hpp"

namespace {
struct Server : hw::net::ServerTransport::Handler {
  hw::net::PeerId peer = 0;
  void on_connect(hw::net::PeerId p, const std::string&) override { peer = p; }
  void on_receive(hw::net::PeerId, std::uint8_t, hw::net::ByteView) override {}
  void on_disconnect(hw::net::PeerId, bool) override {}
};
struct Owner : hw::net::RoomListener {
  hw::net::RoomClient* client = nullptr;
  void on_load_level(int) override { client->report_level_progress(0.5f); }
  void on_rpc(const hw::net::RpcEvent& ev) override { (void)ev.args.size(); }
  void on_stream(const hw::net::StreamEvent& ev) override { (void)ev.values.size(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::net;
  InProcHub hub;
  auto server = hub.server();
  Server s;
  RoomClient client;
  Owner owner;
  owner.client = &client;
  client.add_listener(&owner);
  client.set_automatic_scene_sync(true);
  client.connect_with(hub.client(), ClientSettings{});
  client.set_transport_factory([&hub](const std::string&) { return hub.client(); });
  double now = 0;
  auto step = [&] {
    server->service(s, 0);
    client.service(now += 0.01);
    server->service(s, 0);
  };
  step();
  if (s.peer == 0) return 0;
  server->send(s.peer, kChannelControl, encode(ServerMessage(WelcomeMsg{})));
  step();
  client.create_room("r");
  server->send(s.peer, kChannelControl,
               encode(ServerMessage(JoinedRoomMsg{"r", 4, true, true, 2, 1, {{1, "a"}, {2, "b"}}, -1})));
  step();
  std::size_t pos = 0;
  while (pos + 2 <= size && client.state() != ClientState::Disconnected) {
    std::uint8_t sel = data[pos], len = data[pos + 1];
    pos += 2;
    if (sel == 0xFF) {
      switch (len % 8) {
        case 0: client.report_level_progress(1.0f); break;
        case 1: client.instantiate("T", {}, {}); break;
        case 2: client.rpc(5, "m", Target::All, {std::int32_t{1}}, true); break;
        case 3:
          if (client.take_stream_tick(now)) client.send_stream(5, {1.0f});
          break;
        case 4: client.leave_room(); break;
        case 5: client.set_nickname("n"); break;
        case 6: client.join_room("r"); break;
        case 7: client.join_random_room(); break;
      }
      step();
      continue;
    }
    std::size_t n = std::min<std::size_t>(len, size - pos);
    server->send(s.peer, static_cast<std::uint8_t>(sel % 3), ByteView(data + pos, n));
    pos += n;
    step();
  }
  return 0;
}
