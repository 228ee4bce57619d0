#include "net/connect_cookie.hpp"

#include <cstring>
#include <random>

namespace hw::net {
namespace {

constexpr std::uint8_t kRequestMagic[4] = {'H', 'W', 'C', 'Q'};
constexpr std::uint8_t kReplyMagic[4] = {'H', 'W', 'C', 'A'};

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

// SipHash-2-4 of one 64-bit word and one 32-bit word (a 12-byte message).
std::uint64_t siphash(const CookieKey& k, std::uint64_t m0, std::uint32_t m1) {
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k.k0, v1 = 0x646f72616e646f6dULL ^ k.k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k.k0, v3 = 0x7465646279746573ULL ^ k.k1;
  auto compress = [&](std::uint64_t m) {
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  };
  compress(m0);
  compress((std::uint64_t{12} << 56) | m1);
  v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

CookieKey CookieKey::random() {
  std::random_device rd;
  CookieKey k;
  k.k0 = (std::uint64_t{rd()} << 32) | rd();
  k.k1 = (std::uint64_t{rd()} << 32) | rd();
  return k;
}

std::uint32_t cookie_slot(std::uint32_t now_ms) {
  return now_ms / static_cast<std::uint32_t>(kCookieSlotSeconds * 1000);
}

std::uint32_t connect_cookie(const CookieKey& key, std::uint32_t ip, std::uint16_t port, std::uint32_t slot) {
  return static_cast<std::uint32_t>(siphash(key, (std::uint64_t{ip} << 16) | port, slot));
}

bool cookie_valid(const CookieKey& key, std::uint32_t ip, std::uint16_t port, std::uint32_t now_ms,
                  std::uint32_t cookie) {
  std::uint32_t slot = cookie_slot(now_ms);
  return cookie == connect_cookie(key, ip, port, slot) ||
         (slot > 0 && cookie == connect_cookie(key, ip, port, slot - 1));
}

void encode_cookie_request(std::uint8_t (&out)[kCookieRequestBytes]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, kRequestMagic, 4);
  out[4] = kCookieVersion;
}

bool is_cookie_request(ByteView d) {
  return d.size() == kCookieRequestBytes && std::memcmp(d.data(), kRequestMagic, 4) == 0 && d[4] == kCookieVersion;
}

void encode_cookie_reply(std::uint32_t cookie, std::uint8_t (&out)[kCookieReplyBytes]) {
  std::memcpy(out, kReplyMagic, 4);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(cookie >> (24 - 8 * i));
}

std::optional<std::uint32_t> parse_cookie_reply(ByteView d) {
  if (d.size() != kCookieReplyBytes || std::memcmp(d.data(), kReplyMagic, 4) != 0) return std::nullopt;
  std::uint32_t c = 0;
  for (int i = 0; i < 4; ++i) c = (c << 8) | d[4 + i];
  return c;
}

}  // namespace hw::net
