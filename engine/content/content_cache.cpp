#include "engine/content/content_cache.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/content/content_bytes.hpp"

namespace hw::engine::content {

namespace {

constexpr std::uint32_t kMagic = 0x43435748;  // "HWCC"
constexpr std::uint32_t kFormat = 1;
constexpr LogCategory kLogContent{"content"};

std::string safe_part(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    out.push_back(ok ? c : '_');
  }
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

bool read_file(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  out.resize(static_cast<std::size_t>(size));
  if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
  return static_cast<bool>(in);
}

}  // namespace

std::string ContentKey::text() const {
  return kind + "/" + name + "@" + std::to_string(seed) + "#v" + std::to_string(version);
}

std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

ContentCache::ContentCache(std::string directory, Logger* log) : dir_(std::move(directory)), log_(log) {}

void ContentCache::set_directory(std::string directory) {
  dir_ = std::move(directory);
  memory_.clear();
  origins_.clear();
}

void ContentCache::clear_memory() {
  memory_.clear();
  origins_.clear();
}

std::string ContentCache::path_for(const ContentKey& key) const {
  if (dir_.empty()) return {};
  char tail[64];
  std::snprintf(tail, sizeof tail, "-%016llx-v%u.bin", static_cast<unsigned long long>(key.seed), key.version);
  return (std::filesystem::path(dir_) / safe_part(key.kind) / (safe_part(key.name) + tail)).string();
}

ContentOrigin ContentCache::origin(const ContentKey& key) const {
  auto it = origins_.find(key);
  return it == origins_.end() ? ContentOrigin::Generated : it->second;
}

Bytes ContentCache::encode_entry(const ContentKey& key, const Bytes& payload) {
  ByteWriter w;
  w.u32(kMagic);
  w.u32(kFormat);
  w.str(key.kind);
  w.str(key.name);
  w.u64(key.seed);
  w.u32(key.version);
  w.u64(payload.size());
  w.u64(fnv1a64(payload));
  w.raw(payload.data(), payload.size());
  return w.take();
}

bool ContentCache::decode_entry(const ContentKey& key, const Bytes& file, Bytes& payload) {
  ByteReader r(file);
  if (r.u32() != kMagic || r.u32() != kFormat) return false;
  if (r.str() != key.kind || r.str() != key.name || r.u64() != key.seed || r.u32() != key.version) return false;
  std::uint64_t size = r.u64();
  std::uint64_t sum = r.u64();
  if (!r.ok() || size != r.remaining()) return false;
  payload.resize(static_cast<std::size_t>(size));
  if (!r.raw(payload.data(), payload.size())) return false;
  return fnv1a64(payload) == sum;
}

void ContentCache::warn(const std::string& text) const {
  if (log_) log_->warning(kLogContent, text);
}

BytesRef ContentCache::load_from_disk(const ContentKey& key) {
  if (dir_.empty()) return nullptr;
  std::string path = path_for(key);
  Bytes file;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || !read_file(path, file)) return nullptr;
  auto payload = std::make_shared<Bytes>();
  if (!decode_entry(key, file, *payload)) {
    ++stats_.corrupt;
    warn("Generated content entry " + key.text() + " is damaged and will be made again: " + path);
    std::filesystem::remove(path, ec);
    return nullptr;
  }
  ++stats_.loaded;
  return payload;
}

void ContentCache::write_to_disk(const ContentKey& key, const Bytes& payload) {
  if (dir_.empty()) return;
  std::filesystem::path path = path_for(key);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // A name no other process writes at the same moment: two clients warming one cache each
  // write their own temporary file, and the rename makes the last one win whole.
  std::filesystem::path tmp = path;
  tmp += ".tmp" + std::to_string(::getpid());
  Bytes file = encode_entry(key, payload);
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
      out.flush();
      ok = static_cast<bool>(out);
    }
  }
  if (ok) {
    std::filesystem::rename(tmp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    ++stats_.write_failures;
    std::filesystem::remove(tmp, ec);
    warn("Generated content " + key.text() + " could not be written to " + path.string());
  }
}

BytesRef ContentCache::find(const ContentKey& key) {
  if (auto it = memory_.find(key); it != memory_.end()) {
    origins_[key] = ContentOrigin::Memory;
    return it->second;
  }
  BytesRef b = load_from_disk(key);
  if (b) {
    memory_[key] = b;
    origins_[key] = ContentOrigin::Disk;
  }
  return b;
}

BytesRef ContentCache::get(const ContentKey& key, const Generator& generate) {
  if (BytesRef b = find(key)) return b;
  auto made = std::make_shared<Bytes>(generate ? generate() : Bytes{});
  ++stats_.generated;
  write_to_disk(key, *made);
  memory_[key] = made;
  origins_[key] = ContentOrigin::Generated;
  return made;
}

void ContentCatalog::add(ContentKey key, Generator generate) {
  for (auto& e : entries_)
    if (e.first == key) {
      e.second = std::move(generate);
      return;
    }
  entries_.emplace_back(std::move(key), std::move(generate));
}

int ContentCatalog::prepare_all(ContentCache& cache) const {
  int before = cache.stats().generated;
  for (auto& [key, gen] : entries_) cache.get(key, gen);
  return cache.stats().generated - before;
}

}  // namespace hw::engine::content
