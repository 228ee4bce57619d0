#pragma once
// The room directory: which server holds which room, and what the lobby lists. The room
// server only talks to this interface. InMemoryRoomDirectory serves one process (and
// several servers inside one process, as tests do); services/cluster/redis_directory.hpp
// keeps it in Redis so that rooms spread over many server processes.
//
// Asynchronous: every question is answered through its callback, on the thread that calls
// poll() (the room server's loop), never by blocking it. The in-memory directory answers at
// once, inside the call; a shared one answers a later poll(). So a caller issues a request
// as its last act and keeps no reference across it. Answers come in the order asked.
//
// Places. A room's `players` counts its seated players and the admissions its server has
// in flight. take_place() admits one on the room's own server; claim_place() (random join,
// from any server) holds a place for a short while under a ticket, which the room's server
// turns into a seat with take_place(ticket). Between them a place is never given twice.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace hw::services {

struct DirectoryEntry {
  std::string name;
  std::string server_id;
  int players = 0;
  int max_players = 0;
  bool visible = true;
  bool open = true;
  std::uint64_t created_seq = 0;  // set by the directory; orders random joins oldest first
  std::string address;            // "host:port" clients reach the server at; empty: this process only
  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

enum class DirectoryResult {
  Ok,
  Taken,        // claim: the name is in use on a server
  NotFound,     // find: no such room; claim_place: no room with a place
  Full,         // take_place: no place left
  NotListed,    // take_place: the directory does not hold the room (yet): the server decides alone
  Unavailable,  // the shared store cannot be reached
};
const char* to_string(DirectoryResult r);

class RoomDirectory {
 public:
  using Done = std::function<void(DirectoryResult)>;
  using FindDone = std::function<void(DirectoryResult, const DirectoryEntry&)>;
  using PlaceDone = std::function<void(DirectoryResult, const DirectoryEntry&, const std::string& ticket)>;

  virtual ~RoomDirectory() = default;
  // Registers a new room (its players as given); Taken if the name is in use on any server.
  virtual void claim(const DirectoryEntry& entry, Done done) = 0;
  // Counts and flags of a room this server holds.
  virtual void update(const DirectoryEntry& entry) = 0;
  virtual void release(const std::string& name, const std::string& server_id) = 0;
  // Hidden rooms too.
  virtual void find(const std::string& name, FindDone done) = 0;
  // Random join for a player on `server_id`: a place in the oldest visible, open room that
  // has one. The in-memory directory looks at the asker's own rooms only.
  virtual void claim_place(const std::string& server_id, PlaceDone done) = 0;
  // A seat in `name`, held by `ticket` when it is a live one, else a free place.
  virtual void take_place(const std::string& name, const std::string& server_id, const std::string& ticket,
                          Done done) = 0;
  // Visible rooms, oldest first, as last seen; a shared directory may leave out rooms that
  // cannot be joined (closed or full), which the lobby does not list anyway.
  virtual std::vector<DirectoryEntry> listing() const = 0;
  // False while the shared store cannot be reached (the listing is then the last one seen).
  virtual bool available() const { return true; }
  // Delivers answers and does the periodic work (refreshing this server's rooms).
  virtual void poll(double now_s) { (void)now_s; }
};

// Thread-safe; answers inside the call. Places are not held: a random join gets the oldest
// room of its own server with players < max, and the server's own count decides.
class InMemoryRoomDirectory final : public RoomDirectory {
 public:
  void claim(const DirectoryEntry& entry, Done done) override;
  void update(const DirectoryEntry& entry) override;
  void release(const std::string& name, const std::string& server_id) override;
  void find(const std::string& name, FindDone done) override;
  void claim_place(const std::string& server_id, PlaceDone done) override;
  void take_place(const std::string& name, const std::string& server_id, const std::string& ticket, Done done) override;
  std::vector<DirectoryEntry> listing() const override;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, DirectoryEntry> rooms_;
  std::uint64_t next_seq_ = 1;
};

}  // namespace hw::services
