#pragma once
// The values that travel in remote-call arguments, instantiation data and state streams.
// net/ keeps its own tiny vector and quaternion types so that the wire layer needs no maths
// library; the engine converts at its boundary (same component order: x, y, z[, w]).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace hw::net {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Written (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(const Quat&, const Quat&) = default;
};

// Index order is the wire tag order minus one; never reorder (docs/protocol.md, "Values").
using Value = std::variant<bool, std::int32_t, float, std::string, Vec3, Quat>;
using Values = std::vector<Value>;

enum class ValueKind : std::uint8_t { Bool = 1, Int = 2, Float = 3, String = 4, Vec3 = 5, Quat = 6 };

inline ValueKind kind_of(const Value& v) { return static_cast<ValueKind>(v.index() + 1); }
const char* to_string(ValueKind kind);

// Who receives a remote call. "All" runs on the sender at once and on everybody else.
enum class Target : std::uint8_t { All = 0, Others = 1, MasterClient = 2 };

}  // namespace hw::net
