#pragma once
// The on-disk cache of generated content (textures, meshes, skeletons, sound clips).
//
// The game makes its own content from code and a seed. Generating is costly on a first
// start, so every product is stored as bytes under a key — kind, name, seed and generator
// version — and a later start loads the bytes instead of generating again. Bumping a
// generator's version (or changing the seed) names a different entry, so stale content is
// never loaded; old entries stay on disk until the folder is cleared.
//
// Contract for generators: the bytes are a pure function of the key (same key, same bytes,
// byte for byte, on every run and machine). The cache checks each entry it loads (a header
// that repeats the key, a length and a checksum); a missing, torn or corrupt entry is
// generated again and rewritten, with a warning for the corrupt one. Writes go to a
// temporary file renamed over the entry, so a crash never leaves a torn entry behind.
//
// One cache per world: `world.shared<ContentCache>()` is memory-only until the app points it
// at a folder with set_directory() (the client uses <data dir>/cache/content; tests use a
// temporary folder; never the source tree). Products are also kept in memory, so asking
// twice in one run costs one load.
//
// Usage:
//   auto& cache = world.shared<engine::content::ContentCache>();
//   ContentKey key{"texture", "bark", 7, 1};
//   std::shared_ptr<const Bytes> png = cache.get(key, [] { return make_bark_bytes(7); });
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"

namespace hw::engine::content {

using Bytes = std::vector<std::uint8_t>;
using BytesRef = std::shared_ptr<const Bytes>;
using Generator = std::function<Bytes()>;

struct ContentKey {
  std::string kind;           // "texture", "mesh", "skeleton", "clip", ... ([a-z0-9_] only)
  std::string name;           // unique within the kind ([A-Za-z0-9_.-]; others are replaced)
  std::uint64_t seed = 0;     // the generator's seed
  std::uint32_t version = 1;  // bump whenever the generator's output changes

  auto operator<=>(const ContentKey&) const = default;
  // "kind/name@seed#vversion", for logs and tests.
  std::string text() const;
};

// Where an entry came from the last time it was asked for.
enum class ContentOrigin { Memory, Disk, Generated };

class ContentCache {
 public:
  struct Stats {
    int generated = 0;  // products made by their generator
    int loaded = 0;     // products read back from disk
    int corrupt = 0;    // entries on disk that failed their check (then regenerated)
    int write_failures = 0;
  };

  ContentCache() = default;  // memory only
  explicit ContentCache(std::string directory, Logger* log = nullptr);

  // Points the cache at a folder (created on first write); empty means memory only. Drops
  // what is held in memory, so the next get() looks at the new folder.
  void set_directory(std::string directory);
  const std::string& directory() const { return dir_; }
  // Warnings (corrupt entries, failed writes) go here; the cache does not own it. It must
  // outlive the cache or be reset to nullptr.
  void set_log(Logger* log) { log_ = log; }

  // The product under `key`: from memory, else from disk if the entry is sound, else from
  // `generate` (then written to disk). Never empty unless the generator returns no bytes.
  BytesRef get(const ContentKey& key, const Generator& generate);

  // Only what is already there: memory, then disk; nullptr when absent or corrupt.
  BytesRef find(const ContentKey& key);

  // The file an entry lives in ("" when memory only).
  std::string path_for(const ContentKey& key) const;
  // How the last get()/find() of this key was answered; Generated if never asked.
  ContentOrigin origin(const ContentKey& key) const;
  const Stats& stats() const { return stats_; }
  // Forgets what is held in memory (the disk stays): the next get() is a warm start.
  void clear_memory();

  // The byte layout of one entry file, exposed for tests that damage entries on purpose.
  static Bytes encode_entry(const ContentKey& key, const Bytes& payload);
  // The payload if `file` is a sound entry for `key`.
  static bool decode_entry(const ContentKey& key, const Bytes& file, Bytes& payload);

 private:
  BytesRef load_from_disk(const ContentKey& key);
  void write_to_disk(const ContentKey& key, const Bytes& payload);
  void warn(const std::string& text) const;

  std::string dir_;
  Logger* log_ = nullptr;
  std::map<ContentKey, BytesRef> memory_;
  std::map<ContentKey, ContentOrigin> origins_;
  Stats stats_;
};

// A list of everything the game generates, so one call can warm (or time) all of it. Each
// subsystem adds its products; prepare_all() fetches each through the cache.
class ContentCatalog {
 public:
  void add(ContentKey key, Generator generate);
  std::size_t size() const { return entries_.size(); }
  // Fetches every entry (loading or generating); returns how many had to be generated.
  int prepare_all(ContentCache& cache) const;
  const std::vector<std::pair<ContentKey, Generator>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<ContentKey, Generator>> entries_;
};

// 64-bit FNV-1a: the entry checksum, also handy for tests comparing products.
std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size);
inline std::uint64_t fnv1a64(const Bytes& b) { return fnv1a64(b.data(), b.size()); }

}  // namespace hw::engine::content
