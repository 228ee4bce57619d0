// libFuzzer target for the wire decoder (room, chat and LAN discovery): any bytes, either direction. A decode must
// either fail cleanly or yield a message that encodes back to exactly the same bytes (the format has one encoding per
// message, so anything else means the decoder accepted garbage). Streams are the one exception: their rotations are
// quantised, and a rotation near a tie between two largest components may come back one step apart, so a stream that
// does not re-encode to its bytes must still decode again to the same values within the rotation error the protocol
// promises.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "net/lan_discovery.hpp"
#include "net/stream_quantise.hpp"
#include "net/wire.hpp"

namespace {

using namespace hw::net;

bool same_within_quantisation(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].index() != b[i].index()) return false;
    if (auto* qa = std::get_if<Quat>(&a[i])) {
      const Quat& qb = std::get<Quat>(b[i]);
      double dot = std::fabs(double(qa->x) * qb.x + double(qa->y) * qb.y + double(qa->z) * qb.z + double(qa->w) * qb.w);
      double degrees = 2 * std::acos(std::min(1.0, dot)) * 180 / M_PI;
      if (degrees > kMaxRotationErrorDegrees) return false;
    } else if (!(a[i] == b[i])) {
      return false;
    }
  }
  return true;
}

const Values* stream_values(const ClientMessage& m) {
  auto* s = std::get_if<StreamMsg>(&m);
  return s ? &s->values : nullptr;
}
const Values* stream_values(const ServerMessage& m) {
  auto* s = std::get_if<StreamDataMsg>(&m);
  return s ? &s->values : nullptr;
}
const Values* stream_values(const ChatClientMessage&) { return nullptr; }
const Values* stream_values(const ChatServerMessage&) { return nullptr; }

template <class Message, class Decode>
void check(const Message& m, const std::uint8_t* data, std::size_t size, Decode decode, const char* side) {
  Bytes again = encode(m);
  if (again.size() == size && std::equal(again.begin(), again.end(), data)) return;
  if (const Values* values = stream_values(m)) {
    auto back = decode(ByteView(again));
    if (back && stream_values(*back) && same_within_quantisation(*values, *stream_values(*back))) return;
  }
  std::fprintf(stderr, "%s message of type %u does not re-encode to its bytes\n", side, data[0]);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteView bytes(data, size);
  // The server relays a call from its bytes: it must refuse exactly what the decoder refuses,
  // and send on what encoding the decoded call gives.
  if (peek_type(bytes) == static_cast<std::uint8_t>(MsgType::Rpc)) {
    auto full = decode_client(bytes);
    auto view = decode_rpc(bytes);
    if (bool(full) != bool(view)) {
      std::fprintf(stderr, "a call's bytes and its decode disagree on whether it is well formed\n");
      std::abort();
    }
    if (view) {
      const auto& m = std::get<RpcMsg>(*full);
      Bytes relayed;
      encode_rpc_call(300, *view, relayed);
      if (relayed != encode(ServerMessage(RpcCallMsg{300, m.view_id, m.method, m.args}))) {
        std::fprintf(stderr, "a call relayed from its bytes differs from the decoded call encoded again\n");
        std::abort();
      }
    }
  }
  if (auto m = decode_client(bytes)) check(*m, data, size, decode_client, "client");
  if (auto m = decode_server(bytes)) check(*m, data, size, decode_server, "server");
  if (auto m = decode_chat_client(bytes)) check(*m, data, size, decode_chat_client, "chat client");
  if (auto m = decode_chat_server(bytes)) check(*m, data, size, decode_chat_server, "chat server");
  // LAN discovery has one encoding per datagram too, and an answer never outgrows a request.
  if (auto r = decode_lan_request(bytes)) {
    Bytes again = encode_lan_request(*r);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
      std::fprintf(stderr, "LAN request does not re-encode to its bytes\n");
      std::abort();
    }
    LanAnswer a{r->nonce, 5055, 65535, 65535, std::string(64, 'n')};
    if (encode_lan_answer(a).size() > size) {
      std::fprintf(stderr, "LAN answer larger than its request\n");
      std::abort();
    }
  }
  if (auto a = decode_lan_answer(bytes)) {
    Bytes again = encode_lan_answer(*a);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
      std::fprintf(stderr, "LAN answer does not re-encode to its bytes\n");
      std::abort();
    }
  }
  return 0;
}
