#pragma once
// The room directory: which server holds which room, and what the lobby lists. The room
// server only talks to this interface, so a shared store can later spread rooms over many
// server processes; InMemoryRoomDirectory serves one process (and several servers inside
// one process, as tests do). Implementations must be thread-safe.
#include <cstdint>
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
  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Registers a new room; false if the name is already taken on any server.
  virtual bool claim(DirectoryEntry entry) = 0;
  // Updates counts and flags of a room this server holds.
  virtual void update(const DirectoryEntry& entry) = 0;
  virtual void release(const std::string& name) = 0;
  virtual std::optional<DirectoryEntry> find(const std::string& name) const = 0;
  // Every visible room, oldest first.
  virtual std::vector<DirectoryEntry> listing() const = 0;
};

class InMemoryRoomDirectory final : public RoomDirectory {
 public:
  bool claim(DirectoryEntry entry) override;
  void update(const DirectoryEntry& entry) override;
  void release(const std::string& name) override;
  std::optional<DirectoryEntry> find(const std::string& name) const override;
  std::vector<DirectoryEntry> listing() const override;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, DirectoryEntry> rooms_;
  std::uint64_t next_seq_ = 1;
};

}  // namespace hw::services
