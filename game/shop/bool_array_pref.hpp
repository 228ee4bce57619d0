#pragma once
// The stored array format of the owned-skin flags: standard padded Base64 (RFC 4648
// alphabet) of a byte block
//
//   offset 0      1 byte   array kind (2: booleans)
//   offset 1      4 bytes  element count n, signed, little-endian on every host
//   offset 5      (n+7)/8  flags, eight per byte, element k = bit (k mod 8) of byte
//                          5 + k/8, bit 0 least significant; unused high bits are 0
//
// The format also names kinds for floats, ints, strings, vectors, quaternions and
// colours; only booleans are stored by this game, so only they are read and written.
//
// Reading never fails loudly: a damaged value is logged with a plain text naming the key
// and reads as an empty array, so the shop falls back to its defaults instead of
// stopping the menu.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "base/log.hpp"

namespace hw::engine {
class PrefsStore;
}  // namespace hw::engine

namespace hw::game {

enum class StoredArrayKind : std::uint8_t {
  Float = 0,
  Int32 = 1,
  Bool = 2,
  String = 3,
  Vector2 = 4,
  Vector3 = 5,
  Quaternion = 6,
  Color = 7,
};

// Counts above this are taken for damage rather than allocated: the shop stores 30, and
// a flipped bit in the count must not make a menu allocate gigabytes.
inline constexpr std::int32_t kMaxStoredBoolCount = 1 << 16;

// Standard Base64 with padding; decode accepts only that (no whitespace, no URL alphabet,
// no missing padding, zero bits after the last byte).
std::string base64_encode(const std::vector<std::uint8_t>& bytes);
Expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text);

std::vector<std::uint8_t> encode_bool_block(const std::vector<bool>& flags);
std::string encode_bool_array(const std::vector<bool>& flags);

// The array stored as `text` under `key` (the key only names it in log lines).
std::vector<bool> decode_bool_array(std::string_view text, std::string_view key, Logger& log);

// Store helpers: an absent key reads as an empty array.
std::vector<bool> get_bool_array(const engine::PrefsStore& prefs, std::string_view key, Logger& log);
void set_bool_array(engine::PrefsStore& prefs, std::string_view key, const std::vector<bool>& flags);

}  // namespace hw::game
