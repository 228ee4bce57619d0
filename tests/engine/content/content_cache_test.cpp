#include "engine/content/content_cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/phone.hpp"

namespace hw::engine::content {
namespace {

Bytes counting_bytes(int& calls, std::uint64_t seed) {
  ++calls;
  Bytes b(1000);
  std::uint64_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    v = static_cast<std::uint8_t>(x >> 56);
  }
  return b;
}

TEST(ContentCache, WarmStartLoadsFromDiskInsteadOfGenerating) {
  test::TempDir dir;
  ContentKey key{"texture", "bark", 7, 1};
  int calls = 0;
  Bytes first;
  {
    ContentCache cold(dir.path().string());
    first = *cold.get(key, [&] { return counting_bytes(calls, 7); });
    EXPECT_EQ(cold.origin(key), ContentOrigin::Generated);
    EXPECT_EQ(cold.stats().generated, 1);
    // Asking again in the same run is answered from memory.
    cold.get(key, [&] { return counting_bytes(calls, 7); });
    EXPECT_EQ(cold.origin(key), ContentOrigin::Memory);
  }
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(std::filesystem::exists(ContentCache(dir.path().string()).path_for(key)));

  ContentCache warm(dir.path().string());
  BytesRef again = warm.get(key, [&] { return counting_bytes(calls, 7); });
  EXPECT_EQ(calls, 1) << "a warm start must not run the generator";
  EXPECT_EQ(warm.origin(key), ContentOrigin::Disk);
  EXPECT_EQ(warm.stats().loaded, 1);
  EXPECT_EQ(*again, first);
}

TEST(ContentCache, EachPartOfTheKeyNamesItsOwnEntry) {
  test::TempDir dir;
  ContentCache cache(dir.path().string());
  int calls = 0;
  const ContentKey base{"clip", "owl", 3, 2};
  std::vector<ContentKey> keys = {
      base, {"clip", "owl", 4, 2}, {"clip", "owl", 3, 3}, {"mesh", "owl", 3, 2}, {"clip", "owl2", 3, 2}};
  for (auto& k : keys) cache.get(k, [&] { return counting_bytes(calls, k.seed + k.version); });
  EXPECT_EQ(calls, 5);
  std::set<std::string> paths;
  for (auto& k : keys) paths.insert(cache.path_for(k));
  EXPECT_EQ(paths.size(), keys.size());
  // Odd names stay inside the cache folder.
  std::string odd = cache.path_for({"clip", "../../etc/passwd", 1, 1});
  EXPECT_EQ(std::filesystem::path(odd).parent_path(), dir.path() / "clip") << odd;
}

TEST(ContentCache, DamagedOrForeignEntriesAreGeneratedAgain) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& path);
  };
  const Case cases[] = {
      {"one flipped payload byte",
       [](const std::string& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-10, std::ios::end);
         f.put('\x5a');
       }},
      {"cut short", [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2); }},
      {"empty file", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }},
      {"another key's entry", [](const std::string& p) {
         Bytes other = ContentCache::encode_entry({"texture", "bark", 8, 1}, Bytes(1000, 1));
         std::ofstream(p, std::ios::binary | std::ios::trunc)
             .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    ContentKey key{"texture", "bark", 7, 1};
    int calls = 0;
    Bytes good = *ContentCache(dir.path().string()).get(key, [&] { return counting_bytes(calls, 7); });
    ContentCache warm(dir.path().string());
    c.damage(warm.path_for(key));
    Logger log(LogSink{}, LogLevel::Warning);
    log.set_capture(true);
    warm.set_log(&log);
    EXPECT_EQ(*warm.get(key, [&] { return counting_bytes(calls, 7); }), good);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(warm.stats().corrupt, 1);
    ASSERT_FALSE(log.captured().empty());
    EXPECT_NE(log.captured().back().text.find("texture/bark@7#v1"), std::string::npos);
    // The entry was rewritten whole: the next start loads it.
    ContentCache third(dir.path().string());
    third.get(key, [&] { return counting_bytes(calls, 7); });
    EXPECT_EQ(third.origin(key), ContentOrigin::Disk);
  }
}

TEST(ContentCache, MemoryOnlyCacheAndAnUnwritableFolderStillAnswer) {
  int calls = 0;
  ContentCache memory;
  EXPECT_EQ(memory.get({"clip", "x", 1, 1}, [&] { return counting_bytes(calls, 1); })->size(), 1000u);
  EXPECT_EQ(memory.path_for({"clip", "x", 1, 1}), "");

  test::TempDir dir;
  std::ofstream(dir.file("blocker")) << "a file where the folder should be";
  ContentCache blocked(dir.file("blocker"));
  EXPECT_EQ(blocked.get({"clip", "x", 1, 1}, [&] { return counting_bytes(calls, 1); })->size(), 1000u);
  EXPECT_EQ(blocked.stats().write_failures, 1);
}

TEST(ContentCatalog, PrepareAllGeneratesOnceThenLoads) {
  test::TempDir dir;
  int calls = 0;
  ContentCatalog catalog;
  for (int i = 0; i < 4; ++i)
    catalog.add({"clip", "c" + std::to_string(i), 9, 1}, [&calls, i] { return counting_bytes(calls, i); });
  ContentCache cold(dir.path().string());
  EXPECT_EQ(catalog.prepare_all(cold), 4);
  ContentCache warm(dir.path().string());
  EXPECT_EQ(catalog.prepare_all(warm), 0);
  EXPECT_EQ(warm.stats().loaded, 4);
  EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace hw::engine::content
