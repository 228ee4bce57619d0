#include "frontend/texture_cache.hpp"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include "engine/core/log_categories.hpp"

namespace hw::frontend {

TextureCache::~TextureCache() {
  for (auto& [name, id] : textures_)
    if (id) glDeleteTextures(1, &id);
}

unsigned TextureCache::get(const std::string& name, Logger* log) {
  if (name.empty()) return 0;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  unsigned id = 0;
  bool plain =
      name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." && name != "..";
  std::string path = dir_ + "/" + name + ".png";
  int w = 0, h = 0, n = 0;
  unsigned char* px = plain ? stbi_load(path.c_str(), &w, &h, &n, 4) : nullptr;
  if (px) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    stbi_image_free(px);
  } else if (log) {
    log->warning(logcat::render, what_ + " \"" + name + "\" not found at " + path + "; drawing the plain colour");
  }
  textures_[name] = id;
  return id;
}

}  // namespace hw::frontend
