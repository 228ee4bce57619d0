// libFuzzer target for the wire decoder: any bytes, either direction. A decode must either
// fail cleanly or yield a message that encodes back to exactly the same bytes (the format
// has one encoding per message, so anything else means the decoder accepted garbage).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "net/wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::net;
  ByteView bytes(data, size);
  if (auto m = decode_client(bytes)) {
    Bytes again = encode(*m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
      std::fprintf(stderr, "client message of type %u does not re-encode to its bytes\n", data[0]);
      std::abort();
    }
  }
  if (auto m = decode_server(bytes)) {
    Bytes again = encode(*m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
      std::fprintf(stderr, "server message of type %u does not re-encode to its bytes\n", data[0]);
      std::abort();
    }
  }
  if (auto m = decode_chat_client(bytes)) {
    Bytes again = encode(*m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
      std::fprintf(stderr, "chat client message of type %u does not re-encode to its bytes\n", data[0]);
      std::abort();
    }
  }
  if (auto m = decode_chat_server(bytes)) {
    Bytes again = encode(*m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
      std::fprintf(stderr, "chat server message of type %u does not re-encode to its bytes\n", data[0]);
      std::abort();
    }
  }
  return 0;
}
