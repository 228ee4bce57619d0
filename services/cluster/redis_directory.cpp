#include "services/cluster/redis_directory.hpp"

#include <algorithm>
#include <charconv>
#include <random>

#include "services/printable.hpp"

namespace hw::services::cluster {

namespace {

// Shared by the scripts: the time in ms, and whether a room belongs in the lobby's index.
constexpr const char* kHelpers = R"lua(
local function now_ms()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function reindex(rk, hk, ok, name)
  local v = redis.call('HMGET', rk, 'players', 'max', 'vis', 'open', 'seq')
  if not v[1] then
    redis.call('ZREM', ok, name)
    return
  end
  redis.call('ZREMRANGEBYSCORE', hk, '-inf', now_ms())
  local held = redis.call('ZCARD', hk)
  if v[3] == '1' and v[4] == '1' and tonumber(v[1]) + held < tonumber(v[2]) then
    redis.call('ZADD', ok, tonumber(v[5]), name)
  else
    redis.call('ZREM', ok, name)
  end
end
)lua";

// KEYS room, held, open, seq; ARGV name, node, addr, players, max, vis, open, ttl_ms, mode.
// -1: another node holds the name; 1: ours and written (renewed, for a refresh); 2: new.
constexpr const char* kWrite = R"lua(
local node = redis.call('HGET', KEYS[1], 'node')
if node and node ~= ARGV[2] then return -1 end
if node and ARGV[9] == 'refresh' then
  redis.call('PEXPIRE', KEYS[1], ARGV[8])
  redis.call('PEXPIRE', KEYS[2], ARGV[8])
  reindex(KEYS[1], KEYS[2], KEYS[3], ARGV[1])
  return 1
end
local seq = redis.call('HGET', KEYS[1], 'seq')
if not node then
  seq = redis.call('INCR', KEYS[4])
  redis.call('DEL', KEYS[2])
end
redis.call('HSET', KEYS[1], 'node', ARGV[2], 'addr', ARGV[3], 'players', ARGV[4], 'max', ARGV[5],
           'vis', ARGV[6], 'open', ARGV[7], 'seq', seq)
redis.call('PEXPIRE', KEYS[1], ARGV[8])
reindex(KEYS[1], KEYS[2], KEYS[3], ARGV[1])
if node then return 1 end
return 2
)lua";

// KEYS room, held, open; ARGV name, node.
constexpr const char* kRelease = R"lua(
if redis.call('HGET', KEYS[1], 'node') == ARGV[2] then
  redis.call('DEL', KEYS[1], KEYS[2])
  redis.call('ZREM', KEYS[3], ARGV[1])
  return 1
end
return 0
)lua";

// KEYS open; ARGV room prefix. Flat: name, node, addr, players, max, seq for each listed room.
constexpr const char* kList = R"lua(
local names = redis.call('ZRANGE', KEYS[1], 0, -1)
local out = {}
for _, n in ipairs(names) do
  local v = redis.call('HMGET', ARGV[1] .. n, 'node', 'addr', 'players', 'max', 'seq')
  if not v[1] then
    redis.call('ZREM', KEYS[1], n)
  else
    table.insert(out, n)
    for i = 1, 5 do table.insert(out, v[i]) end
  end
end
return out
)lua";

// KEYS open; ARGV room prefix, held prefix, ticket, hold_ms, ttl_ms. The oldest listed room
// with players + live tickets < max gets the ticket: {name, node, addr, players, max, seq}.
constexpr const char* kClaimPlace = R"lua(
local now = now_ms()
local names = redis.call('ZRANGE', KEYS[1], 0, -1)
for _, n in ipairs(names) do
  local rk = ARGV[1] .. n
  local hk = ARGV[2] .. n
  local v = redis.call('HMGET', rk, 'node', 'addr', 'players', 'max', 'vis', 'open', 'seq')
  if not v[1] then
    redis.call('ZREM', KEYS[1], n)
  else
    redis.call('ZREMRANGEBYSCORE', hk, '-inf', now)
    if v[5] == '1' and v[6] == '1' and tonumber(v[3]) + redis.call('ZCARD', hk) < tonumber(v[4]) then
      redis.call('ZADD', hk, now + tonumber(ARGV[4]), ARGV[3])
      redis.call('PEXPIRE', hk, math.max(tonumber(ARGV[4]), tonumber(ARGV[5])))
      reindex(rk, hk, KEYS[1], n)
      return {n, v[1], v[2], v[3], v[4], v[7]}
    end
    redis.call('ZREM', KEYS[1], n)
  end
end
return false
)lua";

// KEYS room, held, open; ARGV name, node, ticket. 1: seated; 0: full; -2: not ours or absent.
constexpr const char* kTakePlace = R"lua(
local v = redis.call('HMGET', KEYS[1], 'node', 'players', 'max')
if v[1] ~= ARGV[2] then return -2 end
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', now_ms())
local held = false
if ARGV[3] ~= '' then held = redis.call('ZREM', KEYS[2], ARGV[3]) == 1 end
if not held and tonumber(v[2]) + redis.call('ZCARD', KEYS[2]) >= tonumber(v[3]) then return 0 end
redis.call('HINCRBY', KEYS[1], 'players', 1)
reindex(KEYS[1], KEYS[2], KEYS[3], ARGV[1])
return 1
)lua";

std::string script(const char* body) { return std::string(kHelpers) + body; }

int to_int(const RedisReply& r) {
  if (r.kind == RedisReply::Kind::Integer) return static_cast<int>(r.integer);
  int v = 0;
  std::from_chars(r.str.data(), r.str.data() + r.str.size(), v);
  return v;
}
std::uint64_t to_u64(const RedisReply& r) {
  std::uint64_t v = 0;
  if (r.kind == RedisReply::Kind::Integer) return static_cast<std::uint64_t>(r.integer);
  std::from_chars(r.str.data(), r.str.data() + r.str.size(), v);
  return v;
}

std::string random_hex() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 2; ++i) {
    std::uint32_t v = rd();
    for (int k = 0; k < 8; ++k) s += kHex[(v >> (4 * k)) & 15];
  }
  return s;
}

}  // namespace

bool parse_host_port(const std::string& text, std::string& host, int& port) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  const char* b = text.data() + colon + 1;
  const char* e = text.data() + text.size();
  auto [p, ec] = std::from_chars(b, e, port);
  return ec == std::errc() && p == e && port > 0 && port <= 65535;
}

std::size_t RefreshPacer::due(double now_s, std::size_t count) {
  if (last_s_ < 0 || now_s < last_s_ || count == 0) {
    last_s_ = now_s;
    credit_ = 0;
    return 0;
  }
  credit_ = std::min(credit_ + (now_s - last_s_) / period_s_ * static_cast<double>(count), static_cast<double>(count));
  last_s_ = now_s;
  auto n = static_cast<std::size_t>(credit_);
  credit_ -= static_cast<double>(n);
  return n;
}

RedisDirectory::RedisDirectory(RedisDirectorySettings settings, Logger log)
    : settings_(std::move(settings)),
      log_(log),
      link_(settings_.link, "room directory", log),
      pacer_(settings_.refresh_s),
      write_script_(script(kWrite)),
      release_script_(script(kRelease)),
      claim_place_script_(script(kClaimPlace)),
      take_place_script_(script(kTakePlace)),
      ticket_prefix_(random_hex() + ".") {
  // Back after an outage (or Redis restarted empty): this node's rooms go in again at once.
  link_.set_on_up([this] {
    next_listing_s_ = 0;
    listing_asked_ = false;
    refresh_all();
    fetch_listing();
  });
}

std::vector<std::string> RedisDirectory::entry_args(const DirectoryEntry& e) const {
  auto ttl_ms = std::to_string(static_cast<long long>(settings_.ttl_s * 1000));
  return {"EVAL",
          write_script_,
          "4",
          key("room:", e.name),
          key("held:", e.name),
          settings_.prefix + "open",
          settings_.prefix + "seq",
          e.name,
          e.server_id,
          e.address,
          std::to_string(e.players),
          std::to_string(e.max_players),
          e.visible ? "1" : "0",
          e.open ? "1" : "0",
          ttl_ms};
}

void RedisDirectory::claim(const DirectoryEntry& entry, Done done) {
  std::vector<std::string> args = entry_args(entry);
  args.push_back("claim");
  link_.command(std::move(args), [this, entry, done](const RedisReply* r) {
    if (!r || r->is_error()) {
      if (r) log_.warning(logcat::server_app, "room directory: claim failed: " + r->str);
      return done(DirectoryResult::Unavailable);
    }
    if (r->integer < 0) return done(DirectoryResult::Taken);
    mine_[entry.name] = entry;
    conflicts_.erase(entry.name);
    done(DirectoryResult::Ok);
  });
}

void RedisDirectory::update(const DirectoryEntry& entry) {
  auto it = mine_.find(entry.name);
  if (it == mine_.end()) return;
  it->second = entry;
  std::vector<std::string> args = entry_args(entry);
  args.push_back("update");
  link_.command(std::move(args));  // lost while Redis is away: the refresh after it writes the room
}

void RedisDirectory::release(const std::string& name, const std::string& server_id) {
  mine_.erase(name);
  conflicts_.erase(name);
  link_.command({"EVAL", release_script_, "3", key("room:", name), key("held:", name), settings_.prefix + "open", name,
                 server_id});
}

void RedisDirectory::find(const std::string& name, FindDone done) {
  link_.command({"HMGET", key("room:", name), "node", "addr", "players", "max", "vis", "open", "seq"},
                [name, done](const RedisReply* r) {
                  if (!r || r->is_error() || r->elements.size() != 7)
                    return done(DirectoryResult::Unavailable, DirectoryEntry{});
                  const auto& v = r->elements;
                  if (v[0].kind == RedisReply::Kind::Nil) return done(DirectoryResult::NotFound, DirectoryEntry{});
                  DirectoryEntry e{name,         v[0].str, to_int(v[2]), to_int(v[3]), v[4].str == "1", v[5].str == "1",
                                   to_u64(v[6]), v[1].str};
                  done(DirectoryResult::Ok, e);
                });
}

void RedisDirectory::claim_place(const std::string&, PlaceDone done) {
  std::string ticket = ticket_prefix_ + std::to_string(next_ticket_++);
  link_.command({"EVAL", claim_place_script_, "1", settings_.prefix + "open", settings_.prefix + "room:",
                 settings_.prefix + "held:", ticket, std::to_string(static_cast<long long>(settings_.hold_s * 1000)),
                 std::to_string(static_cast<long long>(settings_.ttl_s * 1000))},
                [ticket, done](const RedisReply* r) {
                  if (!r || r->is_error()) return done(DirectoryResult::Unavailable, DirectoryEntry{}, {});
                  if (r->kind != RedisReply::Kind::Array || r->elements.size() != 6)
                    return done(DirectoryResult::NotFound, DirectoryEntry{}, {});
                  const auto& v = r->elements;
                  DirectoryEntry e{v[0].str, v[1].str, to_int(v[3]), to_int(v[4]), true, true, to_u64(v[5]), v[2].str};
                  done(DirectoryResult::Ok, e, ticket);
                });
}

void RedisDirectory::take_place(const std::string& name, const std::string& server_id, const std::string& ticket,
                                Done done) {
  link_.command({"EVAL", take_place_script_, "3", key("room:", name), key("held:", name), settings_.prefix + "open",
                 name, server_id, ticket},
                [done](const RedisReply* r) {
                  if (!r || r->is_error()) return done(DirectoryResult::Unavailable);
                  if (r->integer == 1) return done(DirectoryResult::Ok);
                  if (r->integer == 0) return done(DirectoryResult::Full);
                  done(DirectoryResult::NotListed);
                });
}

void RedisDirectory::refresh_one(const DirectoryEntry& e) {
  std::vector<std::string> args = entry_args(e);
  args.push_back("refresh");
  link_.command(std::move(args), [this, name = e.name](const RedisReply* r) {
    if (!r || r->is_error() || r->integer >= 0) return;
    // The name was free long enough for another node to take it (this node could not
    // reach Redis for longer than the time-to-live): the room plays on here, unlisted.
    if (conflicts_.insert(name).second)
      log_.warning(logcat::server_app,
                   "room directory: room '" + printable(name) + "' is held by another node now; it stays unlisted");
  });
}

void RedisDirectory::refresh_all() {
  for (const auto& [name, e] : mine_) refresh_one(e);
}

// The next `n` rooms after the last one renewed, in name order, round to the first; a room
// released meanwhile is simply not there, and one claimed behind the mark waits for the
// next round (its claim wrote it whole with a full time-to-live).
void RedisDirectory::refresh_next(std::size_t n) {
  auto it = mine_.upper_bound(refreshed_last_);
  for (std::size_t i = 0; i < n && !mine_.empty(); ++i, ++it) {
    if (it == mine_.end()) it = mine_.begin();
    refresh_one(it->second);
    refreshed_last_ = it->first;
  }
}

void RedisDirectory::fetch_listing() {
  if (listing_asked_) return;
  listing_asked_ = true;
  link_.command({"EVAL", kList, "1", settings_.prefix + "open", settings_.prefix + "room:"},
                [this](const RedisReply* r) {
                  listing_asked_ = false;
                  if (!r || r->kind != RedisReply::Kind::Array) return;
                  std::vector<DirectoryEntry> out;
                  const auto& v = r->elements;
                  for (std::size_t i = 0; i + 5 < v.size(); i += 6)
                    out.push_back(DirectoryEntry{v[i].str, v[i + 1].str, to_int(v[i + 3]), to_int(v[i + 4]), true, true,
                                                 to_u64(v[i + 5]), v[i + 2].str});
                  listing_ = std::move(out);  // oldest first: the index is scored by seq
                });
}

void RedisDirectory::poll(double now_s) {
  now_s_ = now_s;
  // Asked before the link's poll, so they go out in this one.
  std::size_t due = pacer_.due(now_s, mine_.size());
  if (link_.up()) refresh_next(due);
  if (link_.up() && now_s >= next_listing_s_) {
    next_listing_s_ = now_s + settings_.listing_s;
    fetch_listing();
  }
  link_.poll(now_s);
}

}  // namespace hw::services::cluster
