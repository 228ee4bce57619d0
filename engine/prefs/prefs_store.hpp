#pragma once
// The persistent preference store: a flat, case-sensitive map of 32-bit ints, 32-bit
// floats and strings by key, one store per world (one player's device).
//
// Writes land in memory at once. The owner calls persist() when it wants the data on
// disk (the world does so at frame end when dirty, and on exit). Persisting writes a
// temporary file, syncs it and renames it over the old one, so a crash at any instant
// leaves either the old or the new file, never a torn one.
//
// A corrupt or unreadable file is logged, moved aside (kept, not deleted) and the store
// starts empty. One store file belongs to one open store: a second open of the same file
// (from this or another process) fails with a clear error instead of losing writes.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/expected.hpp"
#include "base/log.hpp"

namespace hw::engine {

class PrefsStore {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  // A store that lives in memory only (persist() is a no-op that reports success).
  PrefsStore();
  ~PrefsStore();
  PrefsStore(PrefsStore&&) noexcept;
  PrefsStore& operator=(PrefsStore&&) noexcept;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Opens (or creates) the store backed by file_path. Fails when another open store
  // holds the file, or when the folder cannot be created. A corrupt file is not a
  // failure: it is moved aside, logged on `log`, and the store opens empty.
  static hw::Expected<PrefsStore, std::string> open(const std::string& file_path, Logger& log);

  // Reads return the default when the key is absent or holds another type.
  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;

  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  bool has_key(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  std::optional<Value> raw(std::string_view key) const;
  std::size_t size() const { return values_.size(); }

  bool dirty() const { return dirty_; }
  const std::string& file_path() const { return path_; }

  // Writes the store to disk if backed by a file. Returns an error text on failure
  // (the in-memory data stays, still dirty, and the next persist tries again).
  hw::Expected<void, std::string> persist();

 private:
  struct Lock;
  std::map<std::string, Value, std::less<>> values_;
  std::string path_;
  std::unique_ptr<Lock> lock_;
  bool dirty_ = false;
  std::size_t encoded_bytes_ = 0;  // the last persist's file size, to size the next one's buffer
};

}  // namespace hw::engine
