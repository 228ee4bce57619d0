#include "services/room_directory.hpp"

#include <algorithm>

namespace hw::services {

const char* to_string(DirectoryResult r) {
  switch (r) {
    case DirectoryResult::Ok: return "ok";
    case DirectoryResult::Taken: return "name taken";
    case DirectoryResult::NotFound: return "not found";
    case DirectoryResult::Full: return "full";
    case DirectoryResult::NotListed: return "not listed";
    case DirectoryResult::Unavailable: return "unavailable";
  }
  return "?";
}

void InMemoryRoomDirectory::claim(const DirectoryEntry& entry, Done done) {
  bool ok = false;
  {
    std::lock_guard lock(mu_);
    if (!rooms_.contains(entry.name)) {
      DirectoryEntry e = entry;
      e.created_seq = next_seq_++;
      rooms_.emplace(e.name, std::move(e));
      ok = true;
    }
  }
  done(ok ? DirectoryResult::Ok : DirectoryResult::Taken);
}

void InMemoryRoomDirectory::update(const DirectoryEntry& entry) {
  std::lock_guard lock(mu_);
  auto it = rooms_.find(entry.name);
  // A late update cannot bring back a released room.
  if (it == rooms_.end() || it->second.server_id != entry.server_id) return;
  // The stored number survives the overwrite, so an update carrying 0 does not change the room's
  // age.
  std::uint64_t seq = it->second.created_seq;
  it->second = entry;
  it->second.created_seq = seq;
}

void InMemoryRoomDirectory::release(const std::string& name, const std::string& server_id) {
  std::lock_guard lock(mu_);
  auto it = rooms_.find(name);
  if (it != rooms_.end() && it->second.server_id == server_id) rooms_.erase(it);
}

void InMemoryRoomDirectory::find(const std::string& name, FindDone done) {
  std::optional<DirectoryEntry> e;
  {
    std::lock_guard lock(mu_);
    if (auto it = rooms_.find(name); it != rooms_.end()) e = it->second;
  }
  done(e ? DirectoryResult::Ok : DirectoryResult::NotFound, e ? *e : DirectoryEntry{});
}

void InMemoryRoomDirectory::claim_place(const std::string& server_id, PlaceDone done) {
  // Oldest first, so players fill rooms rather than scatter over them.
  for (const DirectoryEntry& e : listing())
    if (e.server_id == server_id && e.open && e.players < e.max_players) return done(DirectoryResult::Ok, e, {});
  done(DirectoryResult::NotFound, {}, {});
}

void InMemoryRoomDirectory::take_place(const std::string&, const std::string&, const std::string&, Done done) {
  done(DirectoryResult::NotListed);  // one process: the room's server counts its own seats
}

std::vector<DirectoryEntry> InMemoryRoomDirectory::listing() const {
  std::vector<DirectoryEntry> out;
  {
    std::lock_guard lock(mu_);
    for (const auto& [name, e] : rooms_)
      if (e.visible) out.push_back(e);
  }
  std::sort(out.begin(), out.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.created_seq < b.created_seq; });
  return out;
}

}  // namespace hw::services
