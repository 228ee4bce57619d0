#pragma once
// The room directory in Redis, for cluster mode (hushwood-server --redis HOST:PORT).
//
// Design note.
// - Never blocking the tick: RedisLink (redis_link.hpp) runs hiredis's asynchronous API on
//   its own non-blocking socket, polled from the room server's tick with a zero timeout. We
//   chose this over a worker thread with queues: no locks or wake-ups between threads, the
//   answers land on the server's loop where its state lives, and a dead Redis costs the
//   tick one poll(2). The price is that an answer waits for the next tick, so the node's
//   loop ticks every millisecond or two in cluster mode (apps/hushwood-server).
// - Keys (prefix "hw:" by default): `room:<name>` a hash (node, addr, players, max, vis,
//   open, seq) with a time-to-live that the owning node renews every `refresh_s`; a node that
//   dies stops renewing and its rooms vanish within `ttl_s`. `held:<name>` a sorted set of
//   tickets (places a random join holds for a player on its way), scored by expiry in ms.
//   `open` a sorted set (score: seq) of the rooms the lobby lists and random joins may
//   take: visible, open, players + live tickets < max. `seq` orders rooms oldest first.
// - Atomic steps are Lua scripts, each run whole by Redis: a claim of a name (taken unless
//   the key is absent or ours), a random join's place (the oldest room in `open` with
//   players + held < max gets a ticket), a seat on the room's own node (a live ticket, or a
//   free place), a release (only by the owner). Scripts read keys built from names, so this
//   is for one Redis (or a primary with replicas), not Redis Cluster's sharding.
// - Counts: `players` is written whole by the owner (seated + admissions in flight) and
//   raised by one by each seat it takes; both go over one connection in order, so the two
//   never cross. A refresh only renews the time-to-live of a room Redis still has, and
//   writes it whole only when it is missing (Redis restarted empty, or it expired while
//   this node could not reach it).
// - Renewals are spread over `refresh_s`: each poll renews the share of the rooms that time
//   has brought due, in name order, so a node with hundreds of rooms never spends one tick
//   (and the relay behind it) writing them all at once.
// - Redis away: every request is answered Unavailable at the next poll, the lobby keeps
//   the last listing and says the directory is unavailable, and the rooms of the node play
//   on. Back, the node writes its rooms again at once.
#include <map>
#include <set>

#include "services/cluster/redis_link.hpp"
#include "services/room_directory.hpp"

namespace hw::services::cluster {

struct RedisDirectorySettings {
  RedisLinkSettings link;
  std::string prefix = "hw:";
  double ttl_s = 5;         // a room not renewed for this long leaves the directory
  double refresh_s = 1;     // how often a node renews its rooms
  double listing_s = 0.25;  // how often the lobby's listing is fetched
  double hold_s = 10;       // a random join's ticket holds its place this long
};

// How many of `count` rooms a poll renews so that each is renewed once every `period_s`,
// at an even pace. The first call starts the clock; after a stall, one whole round at most.
class RefreshPacer {
 public:
  explicit RefreshPacer(double period_s) : period_s_(period_s) {}
  std::size_t due(double now_s, std::size_t count);

 private:
  double period_s_;
  double last_s_ = -1;
  double credit_ = 0;  // rooms owed a renewal, a fraction carried over
};

class RedisDirectory final : public RoomDirectory {
 public:
  RedisDirectory(RedisDirectorySettings settings, Logger log);
  void claim(const DirectoryEntry& entry, Done done) override;
  void update(const DirectoryEntry& entry) override;
  void release(const std::string& name, const std::string& server_id) override;
  void find(const std::string& name, FindDone done) override;
  void claim_place(const std::string& server_id, PlaceDone done) override;
  void take_place(const std::string& name, const std::string& server_id, const std::string& ticket, Done done) override;
  std::vector<DirectoryEntry> listing() const override { return listing_; }
  bool available() const override { return link_.up(); }
  void poll(double now_s) override;
  // At shutdown: waits (at most max_s) for what was sent, releases included.
  void drain(double max_s) { link_.drain(max_s); }
  RedisLink& link() { return link_; }

 private:
  void refresh_all();
  void refresh_next(std::size_t n);
  void refresh_one(const DirectoryEntry& e);
  void fetch_listing();
  std::vector<std::string> entry_args(const DirectoryEntry& e) const;
  std::string key(const char* kind, const std::string& name) const { return settings_.prefix + kind + name; }

  RedisDirectorySettings settings_;
  Logger log_;
  RedisLink link_;
  std::map<std::string, DirectoryEntry> mine_;  // this node's rooms as last written
  std::set<std::string> conflicts_;             // rooms of ours another node holds now (logged once)
  std::vector<DirectoryEntry> listing_;
  bool listing_asked_ = false;
  double now_s_ = 0;
  RefreshPacer pacer_;
  std::string refreshed_last_;  // the name the spread renewals go on after
  double next_listing_s_ = 0;
  // The scripts' texts, built once rather than for every command.
  const std::string write_script_, release_script_, claim_place_script_, take_place_script_;
  std::uint64_t next_ticket_ = 1;
  std::string ticket_prefix_;
};

// "host:port" (port 1..65535); false for anything else.
bool parse_host_port(const std::string& text, std::string& host, int& port);

}  // namespace hw::services::cluster
