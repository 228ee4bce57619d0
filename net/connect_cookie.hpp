#pragma once
// The stateless connect cookie in front of ENet's handshake. A client first asks for a
// cookie with a small datagram; the server answers with a keyed hash of the client's
// address and the current time slot, keeping nothing. The client puts the cookie into its
// ENet connect, and the server lets a connect in only when the cookie matches the address it
// came from. A forged source never sees the answer, so it can neither take a handshake slot
// nor make the server send anything but one answer no larger than its own request.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "net/wire.hpp"

namespace hw::net {

inline constexpr std::size_t kCookieRequestBytes = 16;  // "HWCQ", version, zero padding
inline constexpr std::size_t kCookieReplyBytes = 8;     // "HWCA", cookie (big-endian)
inline constexpr std::uint8_t kCookieVersion = 1;
inline constexpr double kCookieSlotSeconds = 10;  // a cookie is good for one to two slots

struct CookieKey {
  std::uint64_t k0 = 0, k1 = 0;
  static CookieKey random();
};

// SipHash-2-4 of the address, port and slot, cut to 32 bits. `ip` and `port` are as they
// are stored in ENet's address (network order for the ip, host order for the port).
std::uint32_t connect_cookie(const CookieKey& key, std::uint32_t ip, std::uint16_t port, std::uint32_t slot);
// True when `cookie` is the cookie of this address in the slot of `now_ms` or the one before.
bool cookie_valid(const CookieKey& key, std::uint32_t ip, std::uint16_t port, std::uint32_t now_ms,
                  std::uint32_t cookie);
std::uint32_t cookie_slot(std::uint32_t now_ms);

void encode_cookie_request(std::uint8_t (&out)[kCookieRequestBytes]);
bool is_cookie_request(ByteView datagram);
void encode_cookie_reply(std::uint32_t cookie, std::uint8_t (&out)[kCookieReplyBytes]);
std::optional<std::uint32_t> parse_cookie_reply(ByteView datagram);

}  // namespace hw::net
