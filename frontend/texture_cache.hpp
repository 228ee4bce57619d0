#pragma once
// GL textures loaded by name from one folder (NAME.png), once each. Names come from scene
// data, so only plain file names are looked up (no folders, no "..").
#include <string>
#include <unordered_map>

#include "base/log.hpp"

namespace hw::frontend {

class TextureCache {
 public:
  TextureCache(std::string dir, std::string what) : dir_(std::move(dir)), what_(std::move(what)) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // 0 when the file is missing or unreadable (logged once per name).
  unsigned get(const std::string& name, Logger* log);
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_, what_;
  std::unordered_map<std::string, unsigned> textures_;
};

}  // namespace hw::frontend
