// libFuzzer target for the room server: four peers in one room on the in-process
// transport, then the fuzzer's bytes as a stream of records, each one message from one
// peer (or a step of time). The server must survive anything: no crash, no sanitizer
// report, no assert; peers it drops are simply gone.
//
// Record: u8 selector, u8 length, `length` bytes. selector & 3 picks the peer; selector
// bit 2 sends on the stream channel, bit 3 on the voice channel; selector 0xFF advances time
// by `length` * 10 ms.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/inproc_transport.hpp"
#include "net/wire.hpp"
#include "services/room_server.hpp"

namespace {
struct Sink : hw::net::ClientTransport::Handler {
  void on_connected() override {}
  void on_receive(std::uint8_t, hw::net::ByteView b) override {
    // Whatever the server sends must itself decode: the server never emits garbage.
    if (!hw::net::decode_server(b)) __builtin_trap();
  }
  void on_disconnected() override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::net;
  InProcHub hub;
  auto transport = hub.server();
  hw::services::InMemoryRoomDirectory directory;
  hw::services::RoomServerSettings settings;
  settings.max_buffered_per_room = 64;
  hw::services::RoomServer server(*transport, directory, settings);
  double now = 0;
  Sink sink;
  std::vector<std::unique_ptr<ClientTransport>> peers;
  for (int i = 0; i < 4; ++i) {
    peers.push_back(hub.client("10.0.0." + std::to_string(i)));
    peers.back()->connect();
  }
  auto tick = [&] {
    server.tick(now);
    for (auto& p : peers) p->service(sink);
  };
  tick();
  for (int i = 0; i < 4; ++i) {
    peers[i]->send(kChannelControl, encode(ClientMessage(HelloMsg{kProtocolVersion, "hushwood", "1", "p"})));
    peers[i]->send(kChannelControl, i == 0 ? encode(ClientMessage(CreateRoomMsg{"r", 4, true, true}))
                                           : encode(ClientMessage(JoinRoomMsg{"r"})));
    tick();
  }
  std::size_t pos = 0;
  while (pos + 2 <= size) {
    std::uint8_t sel = data[pos], len = data[pos + 1];
    pos += 2;
    if (sel == 0xFF) {
      now += len * 0.01;
      tick();
      continue;
    }
    std::size_t n = std::min<std::size_t>(len, size - pos);
    std::uint8_t channel = (sel & 8) ? kChannelVoice : (sel & 4) ? kChannelStream : kChannelControl;
    peers[sel & 3]->send(channel, ByteView(data + pos, n));
    pos += n;
    tick();
  }
  now += 10;
  tick();
  return 0;
}
