#include "game/shop/bool_array_pref.hpp"

#include <array>

#include "engine/core/log_categories.hpp"
#include "engine/prefs/prefs_store.hpp"

namespace hw::game {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// One kind byte and four bytes of element count.
constexpr std::size_t kHeaderBytes = 5;

// Maps a character to its 6-bit value, or -1 outside the alphabet. '=' is also -1, so padding
// anywhere but at the end of the last group is rejected as a bad character.
constexpr std::array<std::int8_t, 256> make_reverse() {
  std::array<std::int8_t, 256> r{};
  for (auto& v : r) v = -1;
  for (int i = 0; i < 64; ++i) r[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return r;
}
constexpr std::array<std::int8_t, 256> kReverse = make_reverse();

}  // namespace

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  // One byte left over fills two characters, the second padded with zero bits: 0x01 gives the
  // values 0 and 16, so "AQ==".
  if (rest == 1) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Empty text is valid here and gives no bytes; decode_bool_array then rejects it as shorter than
// the header.
Expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return Unexpected(std::string("length is not a multiple of four"));
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // Padding adds zero bits, so `v` holds 24 bits for every group and the bytes are taken from
      // the same places.
      if (k >= 4 - pad) {
        v <<= 6;
        continue;
      }
      std::int8_t d = kReverse[static_cast<unsigned char>(text[i + k])];
      if (d < 0) return Unexpected(std::string("character outside the Base64 alphabet"));
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    // Bits below the last whole byte must be zero, so each byte block has one text.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0))
      return Unexpected(std::string("stray bits before the padding"));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

// Flag k goes to bit k % 8 of data byte k / 8, lowest bit first. For {true, false, true} the count
// is 3, the block has 5 + 1 = 6 bytes and the last one is 5.
std::vector<std::uint8_t> encode_bool_block(const std::vector<bool>& flags) {
  const auto n = static_cast<std::uint32_t>(flags.size());
  std::vector<std::uint8_t> block(kHeaderBytes + (flags.size() + 7) / 8, 0);
  block[0] = static_cast<std::uint8_t>(StoredArrayKind::Bool);
  // Little-endian by construction, whatever the host's byte order.
  for (int b = 0; b < 4; ++b) block[1 + b] = static_cast<std::uint8_t>(n >> (8 * b));
  for (std::size_t k = 0; k < flags.size(); ++k)
    if (flags[k]) block[kHeaderBytes + k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
  return block;
}

std::string encode_bool_array(const std::vector<bool>& flags) { return base64_encode(encode_bool_block(flags)); }

std::vector<bool> decode_bool_array(std::string_view text, std::string_view key, Logger& log) {
  const std::string k(key);
  auto bytes = base64_decode(text);
  if (!bytes) {
    log.error(logcat::game, "Corrupt preference file for " + k + " (not Base64 text: " + bytes.error() + ")");
    return {};
  }
  const std::vector<std::uint8_t>& b = *bytes;
  if (b.size() < kHeaderBytes) {
    log.error(logcat::game, "Corrupt preference file for " + k);
    return {};
  }
  if (b[0] != static_cast<std::uint8_t>(StoredArrayKind::Bool)) {
    log.error(logcat::game, k + " is not a boolean array");
    return {};
  }
  std::uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= std::uint32_t{b[1 + i]} << (8 * i);
  const auto n = static_cast<std::int32_t>(raw);
  if (n < 0 || n > kMaxStoredBoolCount) {
    log.error(logcat::game, "Corrupt preference file for " + k + " (element count " + std::to_string(n) + ")");
    return {};
  }
  std::vector<bool> flags(static_cast<std::size_t>(n), false);
  for (std::size_t e = 0; e < flags.size(); ++e) {
    std::size_t at = kHeaderBytes + e / 8;
    if (at >= b.size()) break;  // flags past the stored bytes read as false
    flags[e] = (b[at] >> (e % 8)) & 1u;
  }
  return flags;
}

std::vector<bool> get_bool_array(const engine::PrefsStore& prefs, std::string_view key, Logger& log) {
  if (!prefs.has_key(key)) return {};
  return decode_bool_array(prefs.get_string(key), key, log);
}

// Replaces the whole stored list; to change one flag, read the list, edit it and write it back.
void set_bool_array(engine::PrefsStore& prefs, std::string_view key, const std::vector<bool>& flags) {
  prefs.set_string(key, encode_bool_array(flags));
}

}  // namespace hw::game
