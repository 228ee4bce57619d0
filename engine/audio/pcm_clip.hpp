#pragma once
// Sound made by code: the samples of a clip, and the bank of clip recipes by name.
//
// An AudioClip is only a name and a length; the back end asks the world's ClipBank for the
// samples of that name. Each recipe is a pure function (seeded inside) that the bank runs
// through the content cache, so the samples are made once, kept on disk, and come back
// byte for byte the same on a later start.
//
// Samples are mono 16-bit (OpenAL places only mono sources in 3D).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_cache.hpp"

namespace hw::engine::audio {

struct PcmClip {
  int sample_rate = 22050;
  std::vector<std::int16_t> samples;
  float length_s() const { return sample_rate > 0 ? float(samples.size()) / float(sample_rate) : 0.0f; }
};
using PcmRef = std::shared_ptr<const PcmClip>;

// "PCM1", rate, count, samples (little-endian). decode_pcm refuses anything malformed.
content::Bytes encode_pcm(const PcmClip& clip);
bool decode_pcm(const content::Bytes& bytes, PcmClip& out);

class ClipBank {
 public:
  using Recipe = std::function<PcmClip()>;

  // The clip `clip_name` is made by `make`, cached under `key` (kind "clip" by convention).
  // A second add for a name replaces the first.
  void add(std::string clip_name, content::ContentKey key, Recipe make);
  bool has(const std::string& clip_name) const { return recipes_.count(clip_name) > 0; }
  std::vector<std::string> names() const;
  const content::ContentKey* key_of(const std::string& clip_name) const;

  // The samples of a named clip, loaded or made through `cache`; nullptr for a name without
  // a recipe or a cache entry that does not decode (made again next time).
  PcmRef pcm(const std::string& clip_name, content::ContentCache& cache);

  // Every recipe, for warming the cache or timing the whole generation.
  void add_to(content::ContentCatalog& catalog) const;

 private:
  struct Entry {
    content::ContentKey key;
    Recipe make;
  };
  std::map<std::string, Entry> recipes_;
  std::map<std::string, PcmRef> decoded_;
};

}  // namespace hw::engine::audio
