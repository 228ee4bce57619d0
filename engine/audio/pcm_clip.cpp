#include "engine/audio/pcm_clip.hpp"

#include "engine/content/content_bytes.hpp"

namespace hw::engine::audio {

namespace {
constexpr std::uint32_t kPcmMagic = 0x314d4350;  // "PCM1"
constexpr std::uint32_t kMaxRate = 192000;
}  // namespace

content::Bytes encode_pcm(const PcmClip& clip) {
  content::ByteWriter w;
  w.u32(kPcmMagic);
  w.u32(static_cast<std::uint32_t>(clip.sample_rate));
  w.u32(static_cast<std::uint32_t>(clip.samples.size()));
  for (std::int16_t s : clip.samples) w.i16(s);
  return w.take();
}

bool decode_pcm(const content::Bytes& bytes, PcmClip& out) {
  content::ByteReader r(bytes);
  if (r.u32() != kPcmMagic) return false;
  std::uint32_t rate = r.u32();
  std::uint32_t count = r.u32();
  if (!r.ok() || rate == 0 || rate > kMaxRate || r.remaining() != std::size_t(count) * 2) return false;
  out.sample_rate = static_cast<int>(rate);
  out.samples.resize(count);
  for (auto& s : out.samples) s = r.i16();
  return r.ok();
}

void ClipBank::add(std::string clip_name, content::ContentKey key, Recipe make) {
  decoded_.erase(clip_name);
  recipes_[std::move(clip_name)] = Entry{std::move(key), std::move(make)};
}

std::vector<std::string> ClipBank::names() const {
  std::vector<std::string> out;
  for (auto& [name, e] : recipes_) out.push_back(name);
  return out;
}

const content::ContentKey* ClipBank::key_of(const std::string& clip_name) const {
  auto it = recipes_.find(clip_name);
  return it == recipes_.end() ? nullptr : &it->second.key;
}

PcmRef ClipBank::pcm(const std::string& clip_name, content::ContentCache& cache) {
  if (auto it = decoded_.find(clip_name); it != decoded_.end()) return it->second;
  auto it = recipes_.find(clip_name);
  if (it == recipes_.end()) return nullptr;
  const Recipe& make = it->second.make;
  content::BytesRef bytes = cache.get(it->second.key, [&] { return encode_pcm(make()); });
  auto clip = std::make_shared<PcmClip>();
  if (!bytes || !decode_pcm(*bytes, *clip)) return nullptr;
  decoded_[clip_name] = clip;
  return clip;
}

void ClipBank::add_to(content::ContentCatalog& catalog) const {
  for (auto& [name, e] : recipes_) {
    Recipe make = e.make;
    catalog.add(e.key, [make] { return encode_pcm(make()); });
  }
}

}  // namespace hw::engine::audio
