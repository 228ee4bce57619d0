#include "services/room_directory.hpp"

#include <algorithm>

namespace hw::services {

bool InMemoryRoomDirectory::claim(DirectoryEntry entry) {
  std::lock_guard lock(mu_);
  if (rooms_.contains(entry.name)) return false;
  entry.created_seq = next_seq_++;
  rooms_.emplace(entry.name, std::move(entry));
  return true;
}

void InMemoryRoomDirectory::update(const DirectoryEntry& entry) {
  std::lock_guard lock(mu_);
  auto it = rooms_.find(entry.name);
  if (it == rooms_.end() || it->second.server_id != entry.server_id) return;
  std::uint64_t seq = it->second.created_seq;
  it->second = entry;
  it->second.created_seq = seq;
}

void InMemoryRoomDirectory::release(const std::string& name) {
  std::lock_guard lock(mu_);
  rooms_.erase(name);
}

std::optional<DirectoryEntry> InMemoryRoomDirectory::find(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return std::nullopt;
  return it->second;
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
