#pragma once
// An audio asset as the game sees it: a name the back end loads it by, and its length.
#include <memory>
#include <string>

namespace hw::engine::audio {

struct AudioClip {
  std::string name;
  float length_s = 1.0f;
};
using ClipRef = std::shared_ptr<const AudioClip>;

inline ClipRef make_clip(std::string name, float length_s) {
  return std::make_shared<const AudioClip>(AudioClip{std::move(name), length_s});
}

}  // namespace hw::engine::audio
