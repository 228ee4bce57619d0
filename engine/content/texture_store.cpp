#include "engine/content/texture_store.hpp"

#include "engine/content/content_bytes.hpp"

namespace hw::engine::content {

namespace {
int rounded(int size) {
  int s = 16;
  while (s < size && s < 1024) s *= 2;
  return s;
}
}  // namespace

ContentKey material_key(std::string_view name, std::uint32_t seed, int size) {
  // The size is part of the seed: a different resolution is a different product.
  return {"texture", std::string(name), (static_cast<std::uint64_t>(rounded(size)) << 32) | seed,
          kTextureGeneratorVersion};
}

Bytes encode_material(const MaterialTextures& t) {
  ByteWriter w;
  w.u32(static_cast<std::uint32_t>(t.albedo.width));
  w.raw(t.albedo.rgba.data(), t.albedo.rgba.size());
  w.raw(t.normal_rough.rgba.data(), t.normal_rough.rgba.size());
  return w.take();
}

std::optional<MaterialTextures> decode_material(std::string_view name, const Bytes& bytes, int size) {
  int s = rounded(size);
  std::size_t plane = static_cast<std::size_t>(s) * static_cast<std::size_t>(s) * 4;
  if (bytes.size() != 4 + plane * 2) return std::nullopt;
  ByteReader r(bytes);
  if (r.u32() != static_cast<std::uint32_t>(s) || !r.ok()) return std::nullopt;
  MaterialTextures t;
  t.name = std::string(name);
  t.albedo = {s, s, Bytes(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(plane))};
  t.normal_rough = {s, s, Bytes(bytes.begin() + 4 + static_cast<std::ptrdiff_t>(plane), bytes.end())};
  return t;
}

std::optional<MaterialTextures> cached_material(ContentCache& cache, std::string_view name, std::uint32_t seed,
                                                int size) {
  if (!is_generated_material(name)) return std::nullopt;
  std::string n(name);
  BytesRef b = cache.get(material_key(name, seed, size), [&] {
    auto made = generate_material(n, seed, size);
    return made ? encode_material(*made) : Bytes{};
  });
  if (!b) return std::nullopt;
  if (auto t = decode_material(name, *b, size)) return t;
  // Bytes that do not decode are the generator's own fault or a stale entry: make it now.
  return generate_material(n, seed, size);
}

void add_materials(ContentCatalog& catalog, std::uint32_t seed, int size) {
  for (const std::string& name : material_names())
    catalog.add(material_key(name, seed, size), [name, seed, size] {
      auto made = generate_material(name, seed, size);
      return made ? encode_material(*made) : Bytes{};
    });
}

}  // namespace hw::engine::content
