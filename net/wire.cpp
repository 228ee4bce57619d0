#include "net/wire.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "net/stream_quantise.hpp"

namespace hw::net {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the wire codec copies little-endian words directly; add swaps for big-endian hosts");

// ---- writing -------------------------------------------------------------------------------
class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) { out_.clear(); }
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v) { raw(&v, 2); }
  void i16(std::int16_t v) { raw(&v, 2); }
  void f32(float v) { raw(&v, 4); }
  void varu(std::uint32_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(v));
  }
  void vari(std::int32_t v) {  // zigzag
    varu((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
  }
  void str(std::string_view s) {
    varu(static_cast<std::uint32_t>(s.size()));
    raw(s.data(), s.size());
  }
  void blob(const std::vector<std::uint8_t>& b) {
    varu(static_cast<std::uint32_t>(b.size()));
    raw(b.data(), b.size());
  }
  void vec3(const Vec3& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void quat(const Quat& q) {
    f32(q.x);
    f32(q.y);
    f32(q.z);
    f32(q.w);
  }
  void value(const Value& v) {
    u8(static_cast<std::uint8_t>(kind_of(v)));
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, bool>) u8(x ? 1 : 0);
          else if constexpr (std::is_same_v<T, std::int32_t>) vari(x);
          else if constexpr (std::is_same_v<T, float>) f32(x);
          else if constexpr (std::is_same_v<T, std::string>) str(x);
          else if constexpr (std::is_same_v<T, Vec3>) vec3(x);
          else quat(x);
        },
        v);
  }
  void values(const Values& vs) {
    varu(static_cast<std::uint32_t>(vs.size()));
    for (const Value& v : vs) value(v);
  }
  // State-stream values: packed bits, positions and rotations quantised
  // (net/stream_quantise.hpp; docs/protocol.md, "Encoding", stream values).
  void stream_values(const Values& vs, bool delta = false, std::uint64_t omitted = 0) {
    varu(static_cast<std::uint32_t>(vs.size()));
    std::uint64_t acc = 0;
    int n = 0;
    auto bits = [&](std::uint32_t v, int count) {
      acc |= std::uint64_t(v & ((count == 32) ? 0xFFFFFFFFu : ((1u << count) - 1))) << n;
      n += count;
      while (n >= 8) {
        out_.push_back(static_cast<std::uint8_t>(acc));
        acc >>= 8;
        n -= 8;
      }
    };
    for (std::size_t i = 0; i < vs.size(); ++i) {
      const Value& v = vs[i];
      if (delta) {
        bool out = i < 64 && (omitted >> i) & 1;
        bits(out ? 1 : 0, 1);
        if (out) continue;
      }
      bits(static_cast<std::uint32_t>(kind_of(v)), 3);
      std::visit(
          [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) bits(x ? 1 : 0, 1);
            else if constexpr (std::is_same_v<T, std::int32_t>) bits(static_cast<std::uint32_t>(x), 32);
            else if constexpr (std::is_same_v<T, float>) {
              std::uint32_t u;
              std::memcpy(&u, &x, 4);
              bits(u, 32);
            } else if constexpr (std::is_same_v<T, std::string>) {
              std::size_t len = std::min(x.size(), WireLimits::kMaxString);
              bits(static_cast<std::uint32_t>(len), 11);
              for (std::size_t i = 0; i < len; ++i) bits(static_cast<std::uint8_t>(x[i]), 8);
            } else if constexpr (std::is_same_v<T, Vec3>) {
              QuantisedPosition q = quantise_position(x);
              bits(q.x, kPositionBitsXZ);
              bits(q.y, kPositionBitsY);
              bits(q.z, kPositionBitsXZ);
            } else {
              QuantisedRotation q = quantise_rotation(x);
              bits(q.largest, 2);
              bits(q.a, kRotationComponentBits);
              bits(q.b, kRotationComponentBits);
              bits(q.c, kRotationComponentBits);
            }
          },
          v);
    }
    if (n > 0) out_.push_back(static_cast<std::uint8_t>(acc));
  }

 private:
  // Copies the host's memory order unchanged, which is the wire order only because of the endian
  // assertion above. Varints are built by shifts and do not depend on it.
  void raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  Bytes& out_;
};

// ---- reading -------------------------------------------------------------------------------
// Every getter returns false on a fault and records the first fault's field name; callers
// chain them with && so a message decodes completely or not at all.
class Reader {
 public:
  explicit Reader(ByteView b) : b_(b) {}
  std::size_t remaining() const { return b_.size() - pos_; }
  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ == b_.size(); }
  const char* fault() const { return fault_; }
  const char* fault_detail() const { return detail_; }

  bool u8(std::uint8_t& v, const char* field) {
    if (!need(1, field)) return false;
    v = b_[pos_++];
    return true;
  }
  bool flag(bool& v, const char* field) {
    std::uint8_t x;
    if (!u8(x, field)) return false;
    if (x > 1) return fail(field, "bool not 0 or 1");
    v = x == 1;
    return true;
  }
  bool u16(std::uint16_t& v, const char* f) { return raw(&v, 2, f); }
  bool i16(std::int16_t& v, const char* f) { return raw(&v, 2, f); }
  bool f32(float& v, const char* field) {
    if (!raw(&v, 4, field)) return false;
    if (!std::isfinite(v)) return fail(field, "float not finite");
    return true;
  }
  bool varu(std::uint32_t& v, const char* field) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      std::uint8_t byte;
      if (!u8(byte, field)) return false;
      if (shift == 28 && (byte & 0xF0) != 0) return fail(field, "varint over 32 bits");
      result |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        // One encoding per value: a zero final byte after the first is an overlong form.
        if (byte == 0 && shift > 0) return fail(field, "varint not in its shortest form");
        v = result;
        return true;
      }
    }
    return fail(field, "varint too long");
  }
  bool vari(std::int32_t& v, const char* field) {
    std::uint32_t z;
    if (!varu(z, field)) return false;
    v = static_cast<std::int32_t>((z >> 1) ^ (~(z & 1) + 1));
    return true;
  }
  bool str(std::string& s, const char* field) {
    std::uint32_t n;
    if (!varu(n, field)) return false;
    if (n > WireLimits::kMaxString) return fail(field, "string over limit");
    if (!need(n, field)) return false;  // before allocating
    s.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  // As str(), the text left where it is.
  bool str_view(std::string_view& s, const char* field) {
    std::uint32_t n;
    if (!varu(n, field)) return false;
    if (n > WireLimits::kMaxString) return fail(field, "string over limit");
    if (!need(n, field)) return false;
    s = std::string_view(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  // 1..max bytes: an empty frame has no meaning, so it has no encoding.
  bool blob(std::vector<std::uint8_t>& b, std::size_t max, const char* field) {
    std::uint32_t n;
    if (!varu(n, field)) return false;
    if (n == 0) return fail(field, "empty");
    if (n > max) return fail(field, "over limit");
    if (!need(n, field)) return false;  // before allocating
    b.assign(b_.data() + pos_, b_.data() + pos_ + n);
    pos_ += n;
    return true;
  }
  bool vec3(Vec3& v, const char* f) { return f32(v.x, f) && f32(v.y, f) && f32(v.z, f); }
  bool quat(Quat& q, const char* f) { return f32(q.x, f) && f32(q.y, f) && f32(q.z, f) && f32(q.w, f); }
  bool value(Value& v, const char* field) {
    std::uint8_t tag;
    if (!u8(tag, field)) return false;
    switch (static_cast<ValueKind>(tag)) {
      case ValueKind::Bool: {
        bool x;
        if (!flag(x, field)) return false;
        v = x;
        return true;
      }
      case ValueKind::Int: {
        std::int32_t x;
        if (!vari(x, field)) return false;
        v = x;
        return true;
      }
      case ValueKind::Float: {
        float x;
        if (!f32(x, field)) return false;
        v = x;
        return true;
      }
      case ValueKind::String: {
        std::string x;
        if (!str(x, field)) return false;
        v = std::move(x);
        return true;
      }
      case ValueKind::Vec3: {
        Vec3 x;
        if (!vec3(x, field)) return false;
        v = x;
        return true;
      }
      case ValueKind::Quat: {
        Quat x;
        if (!quat(x, field)) return false;
        v = x;
        return true;
      }
    }
    return fail(field, "unknown value tag");
  }
  bool values(Values& vs, const char* field) {
    std::uint32_t n;
    if (!count(n, WireLimits::kMaxValues, 2, field)) return false;
    vs.clear();
    vs.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      Value v;
      if (!value(v, field)) return false;
      vs.push_back(std::move(v));
    }
    return true;
  }
  // The reading side of Writer::stream_values. Padding bits must be zero: one encoding
  // per stream.
  bool stream_values(Values& vs, const char* field, bool delta = false, std::uint64_t* omitted = nullptr) {
    std::uint32_t count_n;
    if (!varu(count_n, field)) return false;
    if (count_n > WireLimits::kMaxValues) return fail(field, "count over limit");
    if (std::size_t(count_n) * (delta ? 1 : 4) > remaining() * 8) return fail(field, "count beyond message end");
    if (omitted) *omitted = 0;
    std::uint64_t acc = 0;
    int have = 0;
    bool ok = true;
    auto bits = [&](int count) -> std::uint32_t {
      while (have < count) {
        if (pos_ >= b_.size()) {
          ok = false;
          return 0;
        }
        acc |= std::uint64_t(b_[pos_++]) << have;
        have += 8;
      }
      auto v = static_cast<std::uint32_t>(acc & ((count == 32) ? 0xFFFFFFFFull : ((1ull << count) - 1)));
      acc >>= count;
      have -= count;
      return v;
    };
    vs.clear();
    vs.reserve(count_n);
    for (std::uint32_t i = 0; i < count_n; ++i) {
      if (delta && bits(1) == 1) {
        if (!ok) return fail(field, "truncated");
        if (omitted) *omitted |= std::uint64_t{1} << i;
        vs.emplace_back(false);  // the server fills it in from the baseline
        continue;
      }
      auto tag = static_cast<ValueKind>(bits(3));
      if (!ok) return fail(field, "truncated");
      switch (tag) {
        case ValueKind::Bool: vs.emplace_back(bits(1) == 1); break;
        case ValueKind::Int: vs.emplace_back(static_cast<std::int32_t>(bits(32))); break;
        case ValueKind::Float: {
          std::uint32_t u = bits(32);
          float f;
          std::memcpy(&f, &u, 4);
          if (ok && !std::isfinite(f)) return fail(field, "float not finite");
          vs.emplace_back(f);
          break;
        }
        case ValueKind::String: {
          std::uint32_t len = bits(11);
          if (!ok) return fail(field, "truncated");
          if (len > WireLimits::kMaxString) return fail(field, "string over limit");
          if (std::size_t(len) > remaining() + 1) return fail(field, "truncated");  // before allocating
          std::string str_v(len, '\0');
          for (auto& ch : str_v) ch = static_cast<char>(bits(8));
          vs.emplace_back(std::move(str_v));
          break;
        }
        case ValueKind::Vec3: {
          QuantisedPosition q;
          q.x = bits(kPositionBitsXZ);
          q.y = bits(kPositionBitsY);
          q.z = bits(kPositionBitsXZ);
          Vec3 v = dequantise_position(q);
          // One encoding per value: a step beyond the bounds would come back clamped.
          QuantisedPosition again = quantise_position(v);
          if (ok && (again.x != q.x || again.y != q.y || again.z != q.z))
            return fail(field, "position outside the stream bounds");
          vs.emplace_back(v);
          break;
        }
        case ValueKind::Quat: {
          QuantisedRotation q;
          q.largest = static_cast<std::uint8_t>(bits(2));
          q.a = bits(kRotationComponentBits);
          q.b = bits(kRotationComponentBits);
          q.c = bits(kRotationComponentBits);
          // Not checked for its canonical form: an honest rotation near a tie between two
          // largest components may quantise again one step apart, and refusing it would drop
          // a player. Any bits give a unit rotation.
          vs.emplace_back(dequantise_rotation(q));
          break;
        }
        default: return fail(field, "unknown value tag");
      }
      if (!ok) return fail(field, "truncated");
    }
    if (acc != 0) return fail(field, "padding bits not zero");
    return true;
  }
  // A list length: within its cap and no more elements than the remaining bytes could hold
  // at `min_element_bytes` each, so a forged count cannot make us reserve gigabytes.
  bool count(std::uint32_t& n, std::size_t cap, std::size_t min_element_bytes, const char* field) {
    if (!varu(n, field)) return false;
    if (n > cap) return fail(field, "count over limit");
    if (static_cast<std::size_t>(n) * min_element_bytes > remaining()) return fail(field, "count beyond message end");
    return true;
  }
  bool fail(const char* field, const char* detail) {
    if (!fault_) {
      fault_ = field;
      detail_ = detail;
    }
    return false;
  }

 private:
  bool need(std::size_t n, const char* field) {
    // Compares against what is left instead of adding n to pos_, so a huge n cannot overflow the
    // test.
    if (remaining() < n) return fail(field, "truncated");
    return true;
  }
  bool raw(void* p, std::size_t n, const char* field) {
    if (!need(n, field)) return false;
    std::memcpy(p, b_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  ByteView b_;
  std::size_t pos_ = 0;
  const char* fault_ = nullptr;
  const char* detail_ = nullptr;
};

// The target sits in the low seven bits and the top bit says buffered, so a buffered MasterClient
// call is 2 | 0x80 = 0x82. The get() for RpcMsg splits it the same way.
std::uint8_t target_byte(Target t, bool buffered) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(t) | (buffered ? 0x80 : 0));
}

// ---- per-message field lists ------------------------------------------------------------------
// One write and one read function per message; the type byte is handled by the callers.
void put(Writer& w, const HelloMsg& m) {
  w.u16(m.protocol);
  w.str(m.app_id);
  w.str(m.app_version);
  w.str(m.nickname);
  if (m.bot) w.u8(1);
}
void put(Writer&, const JoinLobbyMsg&) {}
void put(Writer&, const LeaveLobbyMsg&) {}
void put(Writer& w, const CreateRoomMsg& m) {
  w.str(m.name);
  w.u8(m.max_players);
  w.u8(static_cast<std::uint8_t>((m.visible ? 1 : 0) | (m.open ? 2 : 0)));
}
void put(Writer& w, const JoinRoomMsg& m) {
  w.str(m.name);
  if (!m.ticket.empty()) w.str(m.ticket);
}
void put(Writer&, const JoinRandomMsg&) {}
void put(Writer& w, const LeaveRoomMsg& m) { w.u8(m.become_inactive ? 1 : 0); }
void put(Writer& w, const SetNicknameMsg& m) { w.str(m.nickname); }
void put(Writer& w, const LoadLevelMsg& m) { w.vari(m.level); }
void put(Writer& w, const InstantiateMsg& m) {
  w.str(m.template_name);
  w.varu(m.view_id);
  w.vec3(m.pos);
  w.quat(m.rot);
  w.values(m.data);
  w.u8(m.room_object ? 1 : 0);
}
void put(Writer& w, const DestroyMsg& m) { w.varu(m.view_id); }
void put(Writer& w, const RpcMsg& m) {
  w.varu(m.view_id);
  w.str(m.method);
  w.u8(target_byte(m.target, m.buffered));
  w.values(m.args);
}
void put(Writer& w, const StreamMsg& m) {
  w.varu(m.view_id);
  w.u8(m.tick);
  w.u8(m.baseline_age);
  w.stream_values(m.values, m.baseline_age != 0, m.omitted);
}
void put(Writer& w, const RejoinMsg& m) {
  w.str(m.room);
  w.varu(m.actor);
  w.str(m.token);
}

void put(Writer& w, const WelcomeMsg& m) {
  const ServiceLimits& l = m.limits;
  w.u16(m.protocol);
  w.u16(l.max_message_bytes);
  w.u16(l.max_string_value_bytes);
  w.u8(l.max_values);
  w.u8(l.max_method_bytes);
  w.u8(l.max_template_bytes);
  w.u8(l.max_nickname_bytes);
  w.u8(l.max_room_name_bytes);
  w.u16(l.rejoin_ttl_s);
}
void put(Writer& w, const DroppedMsg& m) {
  w.i16(m.code);
  w.str(m.reason);
}
void put(Writer&, const LobbyJoinedMsg&) {}
void put(Writer& w, const RoomListMsg& m) {
  w.varu(static_cast<std::uint32_t>(m.entries.size()));
  for (const RoomEntry& e : m.entries) {
    w.str(e.name);
    w.u8(e.players);
    w.u8(e.max_players);
    w.u8(static_cast<std::uint8_t>((e.open ? 1 : 0) | (e.removed ? 2 : 0)));
  }
}
void put(Writer& w, const JoinedRoomMsg& m) {
  w.str(m.name);
  w.u8(m.max_players);
  w.u8(static_cast<std::uint8_t>((m.visible ? 1 : 0) | (m.open ? 2 : 0)));
  w.varu(m.my_actor);
  w.varu(m.master_actor);
  w.varu(static_cast<std::uint32_t>(m.players.size()));
  for (const PlayerRecord& p : m.players) {
    w.varu(p.actor);
    w.str(p.nickname);
  }
  w.vari(m.level);
  w.str(m.rejoin_token);
}
void put(Writer& w, const OpFailedMsg& m) {
  w.u8(static_cast<std::uint8_t>(m.op));
  w.i16(m.code);
  w.str(m.message);
}
void put(Writer&, const LeftRoomMsg&) {}
void put(Writer& w, const PlayerEnteredMsg& m) {
  w.varu(m.player.actor);
  w.str(m.player.nickname);
}
void put(Writer& w, const PlayerLeftMsg& m) { w.varu(m.actor); }
void put(Writer& w, const MasterChangedMsg& m) { w.varu(m.actor); }
void put(Writer& w, const NicknameChangedMsg& m) {
  w.varu(m.actor);
  w.str(m.nickname);
}
void put(Writer& w, const LevelLoadMsg& m) { w.vari(m.level); }
void put(Writer& w, const InstantiatedMsg& m) {
  w.varu(m.owner);
  w.str(m.template_name);
  w.varu(m.view_id);
  w.vec3(m.pos);
  w.quat(m.rot);
  w.values(m.data);
  w.u8(m.room_object ? 1 : 0);
}
void put(Writer& w, const DestroyedMsg& m) { w.varu(m.view_id); }
void put(Writer& w, const RpcCallMsg& m) {
  w.varu(m.sender);
  w.varu(m.view_id);
  w.str(m.method);
  w.values(m.args);
}
void put(Writer& w, const StreamDataMsg& m) {
  w.varu(m.sender);
  w.varu(m.view_id);
  w.stream_values(m.values);
}
void put(Writer& w, const PlayerInactiveMsg& m) { w.varu(m.actor); }
void put(Writer& w, const PlayerActiveMsg& m) { w.varu(m.actor); }
void put(Writer&, const RoomSyncedMsg&) {}
void put(Writer& w, const RedirectMsg& m) {
  w.u8(static_cast<std::uint8_t>(m.op));
  w.str(m.address);
  w.str(m.room);
  w.str(m.ticket);
}
void put(Writer& w, const DirectoryStatusMsg& m) { w.u8(m.available ? 1 : 0); }
void put(Writer& w, const KickPlayerMsg& m) { w.varu(m.actor); }
void put(Writer& w, const ServerNoticeMsg& m) { w.str(m.text); }
void put(Writer& w, const VoiceMsg& m) {
  w.u16(m.seq);
  w.blob(m.frame);
}
void put(Writer& w, const VoiceDataMsg& m) {
  w.varu(m.sender);
  w.u16(m.seq);
  w.blob(m.frame);
}
void put(Writer& w, const StreamAckMsg& m) {
  w.varu(m.view_id);
  w.u8(m.tick);
}
void put(Writer& w, const OwnerChangedMsg& m) {
  w.varu(m.view_id);
  w.varu(m.owner);
}
void put(Writer& w, const RefusedMsg& m) {
  w.u8(static_cast<std::uint8_t>(m.what));
  w.varu(m.view_id);
  w.i16(m.code);
  w.str(m.message);
}

bool get_bot_flag(Reader& r, HelloMsg& m) {
  if (r.at_end()) return true;
  std::uint8_t b = 0;
  if (!r.u8(b, "Hello.bot")) return false;
  // Only the bot's own 1 is sent: a 0 would be a second spelling of an absent flag.
  if (b != 1) return r.fail("Hello.bot", "not 1");
  m.bot = true;
  return true;
}
bool get(Reader& r, HelloMsg& m) {
  return r.u16(m.protocol, "Hello.protocol") && r.str(m.app_id, "Hello.app_id") &&
         r.str(m.app_version, "Hello.app_version") && r.str(m.nickname, "Hello.nickname") && get_bot_flag(r, m);
}
bool get(Reader&, JoinLobbyMsg&) { return true; }
bool get(Reader&, LeaveLobbyMsg&) { return true; }
bool get(Reader& r, CreateRoomMsg& m) {
  std::uint8_t flags;
  if (!(r.str(m.name, "CreateRoom.name") && r.u8(m.max_players, "CreateRoom.max_players") &&
        r.u8(flags, "CreateRoom.flags")))
    return false;
  if (flags & ~3u) return r.fail("CreateRoom.flags", "unknown flag bits");
  m.visible = flags & 1;
  m.open = flags & 2;
  return true;
}
bool get(Reader& r, JoinRoomMsg& m) {
  if (!r.str(m.name, "JoinRoom.name")) return false;
  if (r.at_end()) return true;
  if (!r.str(m.ticket, "JoinRoom.ticket")) return false;
  // Absent is the only spelling of no ticket.
  return !m.ticket.empty() || r.fail("JoinRoom.ticket", "empty");
}
bool get(Reader&, JoinRandomMsg&) { return true; }
bool get(Reader& r, LeaveRoomMsg& m) { return r.flag(m.become_inactive, "LeaveRoom.become_inactive"); }
bool get(Reader& r, SetNicknameMsg& m) { return r.str(m.nickname, "SetNickname.nickname"); }
bool get(Reader& r, LoadLevelMsg& m) { return r.vari(m.level, "LoadLevel.level"); }
bool get(Reader& r, InstantiateMsg& m) {
  return r.str(m.template_name, "Instantiate.template") && r.varu(m.view_id, "Instantiate.view_id") &&
         r.vec3(m.pos, "Instantiate.pos") && r.quat(m.rot, "Instantiate.rot") && r.values(m.data, "Instantiate.data") &&
         r.flag(m.room_object, "Instantiate.room_object");
}
bool get(Reader& r, DestroyMsg& m) { return r.varu(m.view_id, "Destroy.view_id"); }
bool get(Reader& r, RpcMsg& m) {
  std::uint8_t t;
  if (!(r.varu(m.view_id, "Rpc.view_id") && r.str(m.method, "Rpc.method") && r.u8(t, "Rpc.target"))) return false;
  if ((t & 0x7F) > 2) return r.fail("Rpc.target", "unknown target");
  m.target = static_cast<Target>(t & 0x7F);
  m.buffered = (t & 0x80) != 0;
  return r.values(m.args, "Rpc.args");
}
bool get(Reader& r, StreamMsg& m) {
  return r.varu(m.view_id, "Stream.view_id") && r.u8(m.tick, "Stream.tick") &&
         r.u8(m.baseline_age, "Stream.baseline_age") &&
         r.stream_values(m.values, "Stream.values", m.baseline_age != 0, &m.omitted);
}
bool get(Reader& r, RedirectMsg& m) {
  std::uint8_t op;
  if (!(r.u8(op, "Redirect.op") && r.str(m.address, "Redirect.address") && r.str(m.room, "Redirect.room") &&
        r.str(m.ticket, "Redirect.ticket")))
    return false;
  if (op != static_cast<std::uint8_t>(Op::JoinRoom) && op != static_cast<std::uint8_t>(Op::JoinRandom))
    return r.fail("Redirect.op", "not a join");
  m.op = static_cast<Op>(op);
  return true;
}
bool get(Reader& r, DirectoryStatusMsg& m) { return r.flag(m.available, "DirectoryStatus.available"); }
bool get(Reader& r, KickPlayerMsg& m) { return r.varu(m.actor, "KickPlayer.actor"); }
bool get(Reader& r, ServerNoticeMsg& m) { return r.str(m.text, "ServerNotice.text"); }
bool get(Reader& r, VoiceMsg& m) {
  return r.u16(m.seq, "Voice.seq") && r.blob(m.frame, WireLimits::kMaxVoiceFrame, "Voice.frame");
}
bool get(Reader& r, VoiceDataMsg& m) {
  return r.varu(m.sender, "VoiceData.sender") && r.u16(m.seq, "VoiceData.seq") &&
         r.blob(m.frame, WireLimits::kMaxVoiceFrame, "VoiceData.frame");
}
bool get(Reader& r, StreamAckMsg& m) {
  return r.varu(m.view_id, "StreamAck.view_id") && r.u8(m.tick, "StreamAck.tick");
}
bool get(Reader& r, RejoinMsg& m) {
  return r.str(m.room, "Rejoin.room") && r.varu(m.actor, "Rejoin.actor") && r.str(m.token, "Rejoin.token");
}

bool get(Reader& r, WelcomeMsg& m) {
  ServiceLimits& l = m.limits;
  return r.u16(m.protocol, "Welcome.protocol") && r.u16(l.max_message_bytes, "Welcome.max_message_bytes") &&
         r.u16(l.max_string_value_bytes, "Welcome.max_string_value_bytes") &&
         r.u8(l.max_values, "Welcome.max_values") && r.u8(l.max_method_bytes, "Welcome.max_method_bytes") &&
         r.u8(l.max_template_bytes, "Welcome.max_template_bytes") &&
         r.u8(l.max_nickname_bytes, "Welcome.max_nickname_bytes") &&
         r.u8(l.max_room_name_bytes, "Welcome.max_room_name_bytes") && r.u16(l.rejoin_ttl_s, "Welcome.rejoin_ttl_s");
}
bool get(Reader& r, DroppedMsg& m) { return r.i16(m.code, "Dropped.code") && r.str(m.reason, "Dropped.reason"); }
bool get(Reader&, LobbyJoinedMsg&) { return true; }
bool get(Reader& r, RoomListMsg& m) {
  std::uint32_t n;
  if (!r.count(n, WireLimits::kMaxRoomEntries, 4, "RoomList.count")) return false;
  m.entries.resize(n);
  for (RoomEntry& e : m.entries) {
    std::uint8_t flags;
    if (!(r.str(e.name, "RoomList.name") && r.u8(e.players, "RoomList.players") &&
          r.u8(e.max_players, "RoomList.max_players") && r.u8(flags, "RoomList.flags")))
      return false;
    if (flags & ~3u) return r.fail("RoomList.flags", "unknown flag bits");
    e.open = flags & 1;
    e.removed = flags & 2;
  }
  return true;
}
bool get(Reader& r, JoinedRoomMsg& m) {
  std::uint8_t flags;
  std::uint32_t n;
  if (!(r.str(m.name, "JoinedRoom.name") && r.u8(m.max_players, "JoinedRoom.max_players") &&
        r.u8(flags, "JoinedRoom.flags") && r.varu(m.my_actor, "JoinedRoom.my_actor") &&
        r.varu(m.master_actor, "JoinedRoom.master_actor") &&
        r.count(n, WireLimits::kMaxPlayers, 2, "JoinedRoom.players")))
    return false;
  if (flags & ~3u) return r.fail("JoinedRoom.flags", "unknown flag bits");
  m.visible = flags & 1;
  m.open = flags & 2;
  m.players.resize(n);
  for (PlayerRecord& p : m.players)
    if (!(r.varu(p.actor, "JoinedRoom.actor") && r.str(p.nickname, "JoinedRoom.nickname"))) return false;
  return r.vari(m.level, "JoinedRoom.level") && r.str(m.rejoin_token, "JoinedRoom.rejoin_token");
}
bool get(Reader& r, OpFailedMsg& m) {
  std::uint8_t op;
  if (!(r.u8(op, "OpFailed.op") && r.i16(m.code, "OpFailed.code") && r.str(m.message, "OpFailed.message")))
    return false;
  if (op < 1 || op > 4) return r.fail("OpFailed.op", "unknown operation");
  m.op = static_cast<Op>(op);
  return true;
}
bool get(Reader&, LeftRoomMsg&) { return true; }
bool get(Reader& r, PlayerEnteredMsg& m) {
  return r.varu(m.player.actor, "PlayerEntered.actor") && r.str(m.player.nickname, "PlayerEntered.nickname");
}
bool get(Reader& r, PlayerLeftMsg& m) { return r.varu(m.actor, "PlayerLeft.actor"); }
bool get(Reader& r, MasterChangedMsg& m) { return r.varu(m.actor, "MasterChanged.actor"); }
bool get(Reader& r, NicknameChangedMsg& m) {
  return r.varu(m.actor, "NicknameChanged.actor") && r.str(m.nickname, "NicknameChanged.nickname");
}
bool get(Reader& r, LevelLoadMsg& m) { return r.vari(m.level, "LevelLoad.level"); }
bool get(Reader& r, InstantiatedMsg& m) {
  return r.varu(m.owner, "Instantiated.owner") && r.str(m.template_name, "Instantiated.template") &&
         r.varu(m.view_id, "Instantiated.view_id") && r.vec3(m.pos, "Instantiated.pos") &&
         r.quat(m.rot, "Instantiated.rot") && r.values(m.data, "Instantiated.data") &&
         r.flag(m.room_object, "Instantiated.room_object");
}
bool get(Reader& r, DestroyedMsg& m) { return r.varu(m.view_id, "Destroyed.view_id"); }
bool get(Reader& r, RpcCallMsg& m) {
  return r.varu(m.sender, "RpcCall.sender") && r.varu(m.view_id, "RpcCall.view_id") &&
         r.str(m.method, "RpcCall.method") && r.values(m.args, "RpcCall.args");
}
bool get(Reader& r, StreamDataMsg& m) {
  return r.varu(m.sender, "StreamData.sender") && r.varu(m.view_id, "StreamData.view_id") &&
         r.stream_values(m.values, "StreamData.values");
}
bool get(Reader& r, PlayerInactiveMsg& m) { return r.varu(m.actor, "PlayerInactive.actor"); }
bool get(Reader& r, PlayerActiveMsg& m) { return r.varu(m.actor, "PlayerActive.actor"); }
bool get(Reader&, RoomSyncedMsg&) { return true; }
bool get(Reader& r, OwnerChangedMsg& m) {
  return r.varu(m.view_id, "OwnerChanged.view_id") && r.varu(m.owner, "OwnerChanged.owner");
}
bool get(Reader& r, RefusedMsg& m) {
  std::uint8_t what;
  if (!(r.u8(what, "Refused.what") && r.varu(m.view_id, "Refused.view_id") && r.i16(m.code, "Refused.code") &&
        r.str(m.message, "Refused.message")))
    return false;
  if (what < 1 || what > 2) return r.fail("Refused.what", "unknown kind");
  m.what = static_cast<RefusedWhat>(what);
  return true;
}

// ---- chat service ----
void put(Writer& w, const ChatHelloMsg& m) {
  w.u16(m.protocol);
  w.str(m.app_id);
  w.str(m.app_version);
  w.str(m.user_id);
  w.str(m.nickname);
  w.str(m.region);
}
void put(Writer& w, const ChatSubscribeMsg& m) {
  w.str(m.channel);
  w.varu(m.last_id);
  w.vari(m.history);
}
void put(Writer& w, const ChatUnsubscribeMsg& m) { w.str(m.channel); }
void put(Writer& w, const ChatPublishMsg& m) {
  w.str(m.channel);
  w.str(m.text);
}
void put(Writer& w, const ChatPrivateMsg& m) {
  w.str(m.to_user);
  w.str(m.text);
}
void put(Writer& w, const ChatWelcomeMsg& m) {
  w.u16(m.protocol);
  w.varu(m.connection_id);
  w.str(m.display_name);
  w.u16(m.max_text_bytes);
}
void put_line(Writer& w, const ChatLine& l) {
  w.varu(l.id);
  w.str(l.sender);
  w.str(l.sender_name);
  w.str(l.text);
}
void put(Writer& w, const ChatSubscribedMsg& m) {
  w.str(m.channel);
  w.varu(static_cast<std::uint32_t>(m.subscribers.size()));
  for (const std::string& s : m.subscribers) w.str(s);
}
void put(Writer& w, const ChatUnsubscribedMsg& m) { w.str(m.channel); }
void put(Writer& w, const ChatMessagesMsg& m) {
  w.str(m.channel);
  w.varu(static_cast<std::uint32_t>(m.lines.size()));
  for (const ChatLine& l : m.lines) put_line(w, l);
}
void put(Writer& w, const ChatPrivateInMsg& m) {
  put_line(w, m.line);
  w.str(m.to_user);
}
void put(Writer& w, const ChatUserSubscribedMsg& m) {
  w.str(m.channel);
  w.str(m.user);
}
void put(Writer& w, const ChatUserUnsubscribedMsg& m) {
  w.str(m.channel);
  w.str(m.user);
}
void put(Writer& w, const ChatErrorMsg& m) {
  w.u8(static_cast<std::uint8_t>(m.op));
  w.i16(m.code);
  w.str(m.channel);
  w.str(m.message);
}

bool get(Reader& r, ChatHelloMsg& m) {
  return r.u16(m.protocol, "ChatHello.protocol") && r.str(m.app_id, "ChatHello.app_id") &&
         r.str(m.app_version, "ChatHello.app_version") && r.str(m.user_id, "ChatHello.user_id") &&
         r.str(m.nickname, "ChatHello.nickname") && r.str(m.region, "ChatHello.region");
}
bool get(Reader& r, ChatSubscribeMsg& m) {
  return r.str(m.channel, "ChatSubscribe.channel") && r.varu(m.last_id, "ChatSubscribe.last_id") &&
         r.vari(m.history, "ChatSubscribe.history");
}
bool get(Reader& r, ChatUnsubscribeMsg& m) { return r.str(m.channel, "ChatUnsubscribe.channel"); }
bool get(Reader& r, ChatPublishMsg& m) {
  return r.str(m.channel, "ChatPublish.channel") && r.str(m.text, "ChatPublish.text");
}
bool get(Reader& r, ChatPrivateMsg& m) {
  return r.str(m.to_user, "ChatPrivate.to_user") && r.str(m.text, "ChatPrivate.text");
}
bool get(Reader& r, ChatWelcomeMsg& m) {
  return r.u16(m.protocol, "ChatWelcome.protocol") && r.varu(m.connection_id, "ChatWelcome.connection_id") &&
         r.str(m.display_name, "ChatWelcome.display_name") && r.u16(m.max_text_bytes, "ChatWelcome.max_text_bytes");
}
bool get_line(Reader& r, ChatLine& l) {
  return r.varu(l.id, "ChatLine.id") && r.str(l.sender, "ChatLine.sender") &&
         r.str(l.sender_name, "ChatLine.sender_name") && r.str(l.text, "ChatLine.text");
}
bool get(Reader& r, ChatSubscribedMsg& m) {
  std::uint32_t n;
  if (!(r.str(m.channel, "ChatSubscribed.channel") &&
        r.count(n, WireLimits::kMaxRoomEntries, 1, "ChatSubscribed.subscribers")))
    return false;
  m.subscribers.resize(n);
  for (std::string& s : m.subscribers)
    if (!r.str(s, "ChatSubscribed.subscriber")) return false;
  return true;
}
bool get(Reader& r, ChatUnsubscribedMsg& m) { return r.str(m.channel, "ChatUnsubscribed.channel"); }
bool get(Reader& r, ChatMessagesMsg& m) {
  std::uint32_t n;
  if (!(r.str(m.channel, "ChatMessages.channel") && r.count(n, kMaxChatLines, 4, "ChatMessages.lines"))) return false;
  m.lines.resize(n);
  for (ChatLine& l : m.lines)
    if (!get_line(r, l)) return false;
  return true;
}
bool get(Reader& r, ChatPrivateInMsg& m) { return get_line(r, m.line) && r.str(m.to_user, "ChatPrivateIn.to_user"); }
bool get(Reader& r, ChatUserSubscribedMsg& m) {
  return r.str(m.channel, "ChatUserSubscribed.channel") && r.str(m.user, "ChatUserSubscribed.user");
}
bool get(Reader& r, ChatUserUnsubscribedMsg& m) {
  return r.str(m.channel, "ChatUserUnsubscribed.channel") && r.str(m.user, "ChatUserUnsubscribed.user");
}
bool get(Reader& r, ChatErrorMsg& m) {
  std::uint8_t op;
  if (!(r.u8(op, "ChatError.op") && r.i16(m.code, "ChatError.code") && r.str(m.channel, "ChatError.channel") &&
        r.str(m.message, "ChatError.message")))
    return false;
  if (op < 1 || op > 4) return r.fail("ChatError.op", "unknown operation");
  m.op = static_cast<ChatOp>(op);
  return true;
}

// Type numbers: client messages are 1 + variant index, server messages 64 + variant index.
template <class Variant>
void encode_variant(const Variant& msg, Bytes& out, std::uint8_t base) {
  Writer w(out);
  // The position in the variant is the wire number, so inserting or moving an alternative
  // renumbers those after it and breaks peers built with the old order.
  w.u8(static_cast<std::uint8_t>(base + msg.index()));
  // The overload is chosen by the static type of the held message, so an alternative without a
  // matching put() does not compile.
  std::visit([&w](const auto& m) { put(w, m); }, msg);
}

// Turns a run-time index into a compile-time type by trying I = 0, 1, 2 and so on until it
// matches. For index 2 the first two steps only recurse, and the third builds and reads that
// alternative.
template <class Variant, std::size_t I = 0>
bool decode_alternative(std::size_t index, Reader& r, Variant& out) {
  if constexpr (I < std::variant_size_v<Variant>) {
    if (index == I) {
      // A fresh message is filled and moved into out only after get() succeeds, so out never holds
      // a half-read one.
      std::variant_alternative_t<I, Variant> m;
      if (!get(r, m)) return false;
      out = std::move(m);
      return true;
    }
    return decode_alternative<Variant, I + 1>(index, r, out);
  } else {
    // Ends the recursion once the alternatives run out. decode_variant() has already ruled out
    // such an index.
    return r.fail("type", "unknown message type");
  }
}

template <class Variant>
Expected<Variant, DecodeError> decode_variant(ByteView bytes, std::uint8_t base) {
  // Measured before any parsing, so an oversized message costs no decoding work.
  if (bytes.size() > WireLimits::kMaxMessage) return Unexpected(DecodeError{"message over size limit"});
  Reader r(bytes);
  std::uint8_t type;
  if (!r.u8(type, "type")) return Unexpected(DecodeError{"empty message"});
  // Base 64 and type byte 66 give index 2. Testing for a type below the base first keeps the
  // subtraction from going negative.
  if (type < base || static_cast<std::size_t>(type - base) >= std::variant_size_v<Variant>)
    return Unexpected(DecodeError{"unknown message type " + std::to_string(type)});
  Variant out;
  // Both fault texts are read without a null check, so every get() that returns false must have
  // recorded its reason through Reader::fail(). The error then reads like "Rpc.target: unknown
  // target".
  if (!decode_alternative<Variant>(type - base, r, out))
    return Unexpected(DecodeError{std::string(r.fault()) + ": " + r.fault_detail()});
  // Leftover bytes mean that the sender's field list differs from ours, so the message is refused
  // even though every field was readable.
  if (!r.at_end()) return Unexpected(DecodeError{"trailing bytes after message type " + std::to_string(type)});
  return out;
}

static_assert(static_cast<int>(MsgType::KickPlayer) == 1 + std::variant_size_v<ClientMessage> - 1);
static_assert(static_cast<int>(MsgType::ServerNotice) == 64 + std::variant_size_v<ServerMessage> - 1);

}  // namespace

// Replaces the contents of out. The bases 1 and 64 here must match those passed by the decoders
// below.
void encode(const ClientMessage& msg, Bytes& out) { encode_variant(msg, out, 1); }
void encode(const ServerMessage& msg, Bytes& out) { encode_variant(msg, out, 64); }
Expected<ClientMessage, DecodeError> decode_client(ByteView bytes) { return decode_variant<ClientMessage>(bytes, 1); }
Expected<ServerMessage, DecodeError> decode_server(ByteView bytes) { return decode_variant<ServerMessage>(bytes, 64); }

namespace {

// decode_rpc's common case, a well-formed call, read in plain pointer steps. It accepts
// exactly what Reader accepts (the same varint, string, count and value rules); on any fault
// it gives up, and the caller reads again with Reader to name the fault.
inline bool quick_varu(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& v) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == end) return false;
    std::uint8_t byte = *p++;
    if (shift == 28 && (byte & 0xF0) != 0) return false;
    result |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      if (byte == 0 && shift > 0) return false;
      v = result;
      return true;
    }
  }
  return false;
}

inline bool quick_floats(const std::uint8_t*& p, const std::uint8_t* end, int n) {
  if (end - p < 4 * n) return false;
  for (int i = 0; i < n; ++i, p += 4) {
    float f;
    std::memcpy(&f, p, 4);
    if (!std::isfinite(f)) return false;
  }
  return true;
}

bool quick_rpc(ByteView bytes, RpcView& v) {
  const std::uint8_t* p = bytes.data() + 1;  // after the type
  const std::uint8_t* end = bytes.data() + bytes.size();
  std::uint32_t n = 0;
  if (!quick_varu(p, end, v.view_id) || !quick_varu(p, end, n) || n > WireLimits::kMaxString ||
      static_cast<std::size_t>(end - p) < n)
    return false;
  v.method = std::string_view(reinterpret_cast<const char*>(p), n);
  p += n;
  if (p == end || (*p & 0x7F) > 2) return false;
  v.target = static_cast<Target>(*p & 0x7F);
  v.buffered = (*p & 0x80) != 0;
  ++p;
  const std::uint8_t* args = p;
  std::uint32_t count = 0;
  if (!quick_varu(p, end, count) || count > WireLimits::kMaxValues ||
      static_cast<std::size_t>(count) * 2 > static_cast<std::size_t>(end - p))
    return false;
  std::size_t longest = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (p == end) return false;
    switch (static_cast<ValueKind>(*p++)) {
      case ValueKind::Bool:
        if (p == end || *p > 1) return false;
        ++p;
        break;
      case ValueKind::Int:
        if (!quick_varu(p, end, n)) return false;
        break;
      case ValueKind::Float:
        if (!quick_floats(p, end, 1)) return false;
        break;
      case ValueKind::String:
        if (!quick_varu(p, end, n) || n > WireLimits::kMaxString || static_cast<std::size_t>(end - p) < n) return false;
        longest = std::max<std::size_t>(longest, n);
        p += n;
        break;
      case ValueKind::Vec3:
        if (!quick_floats(p, end, 3)) return false;
        break;
      case ValueKind::Quat:
        if (!quick_floats(p, end, 4)) return false;
        break;
      default: return false;
    }
  }
  if (p != end) return false;
  v.arg_count = count;
  v.longest_string = longest;
  v.args = bytes.subspan(static_cast<std::size_t>(args - bytes.data()));
  return true;
}

}  // namespace

Expected<RpcView, DecodeError> decode_rpc(ByteView bytes) {
  // For the bytes of a remote call, the faults and their texts are decode_client's.
  if (bytes.size() > WireLimits::kMaxMessage) return Unexpected(DecodeError{"message over size limit"});
  Reader r(bytes);
  std::uint8_t type;
  if (!r.u8(type, "type")) return Unexpected(DecodeError{"empty message"});
  if (type != static_cast<std::uint8_t>(MsgType::Rpc))
    return Unexpected(DecodeError{"not a remote call: message type " + std::to_string(type)});
  RpcView v;
  if (quick_rpc(bytes, v)) return v;
  v = RpcView{};
  std::uint8_t t = 0;
  bool ok = r.varu(v.view_id, "Rpc.view_id") && r.str_view(v.method, "Rpc.method") && r.u8(t, "Rpc.target");
  if (ok && (t & 0x7F) > 2) ok = r.fail("Rpc.target", "unknown target");
  if (ok) {
    v.target = static_cast<Target>(t & 0x7F);
    v.buffered = (t & 0x80) != 0;
    // Only a call the quick reader gave up on comes here, nearly always a faulty one, so
    // the values are built by the full reader: its faults and their texts are decode_client's.
    std::size_t from = r.pos();
    Values args;
    ok = r.values(args, "Rpc.args");
    v.args = bytes.subspan(from, r.pos() - from);
    v.arg_count = static_cast<std::uint32_t>(args.size());
    for (const Value& a : args)
      if (const auto* text = std::get_if<std::string>(&a)) v.longest_string = std::max(v.longest_string, text->size());
  }
  if (!ok) return Unexpected(DecodeError{std::string(r.fault()) + ": " + r.fault_detail()});
  if (!r.at_end()) return Unexpected(DecodeError{"trailing bytes after message type " + std::to_string(type)});
  return v;
}

void encode_rpc_call(std::uint32_t sender, const RpcView& call, Bytes& out) {
  // Written in place into one sizing of the buffer (a relay writes one per call), the same
  // bytes as Writer would give.
  auto varu = [](std::uint8_t* p, std::uint32_t v) {
    while (v >= 0x80) {
      *p++ = static_cast<std::uint8_t>(v | 0x80);
      v >>= 7;
    }
    *p++ = static_cast<std::uint8_t>(v);
    return p;
  };
  out.resize(1 + 3 * 5 + call.method.size() + call.args.size());
  std::uint8_t* p = out.data();
  *p++ = static_cast<std::uint8_t>(MsgType::RpcCall);
  p = varu(p, sender);
  p = varu(p, call.view_id);
  p = varu(p, static_cast<std::uint32_t>(call.method.size()));
  if (!call.method.empty()) p = std::copy(call.method.begin(), call.method.end(), p);
  if (!call.args.empty()) p = std::copy(call.args.begin(), call.args.end(), p);
  out.resize(static_cast<std::size_t>(p - out.data()));
}

void encode(const ChatClientMessage& msg, Bytes& out) { encode_variant(msg, out, kChatClientBase); }
void encode(const ChatServerMessage& msg, Bytes& out) { encode_variant(msg, out, kChatServerBase); }
Expected<ChatClientMessage, DecodeError> decode_chat_client(ByteView bytes) {
  return decode_variant<ChatClientMessage>(bytes, kChatClientBase);
}
Expected<ChatServerMessage, DecodeError> decode_chat_server(ByteView bytes) {
  return decode_variant<ChatServerMessage>(bytes, kChatServerBase);
}

}  // namespace hw::net
