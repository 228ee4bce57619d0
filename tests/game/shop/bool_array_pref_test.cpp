#include "game/shop/bool_array_pref.hpp"

#include <gtest/gtest.h>

#include "engine/core/log_categories.hpp"

namespace hw::game {
namespace {

// Indexes must lie in 0 to 29, because operator[] does not check them.
std::vector<bool> thirty_with(std::initializer_list<int> set) {
  std::vector<bool> f(30, false);
  for (int k : set) f[static_cast<std::size_t>(k)] = true;
  return f;
}

TEST(StoredBoolArray, KnownVectorsWriteAndReadBack) {
  struct Case {
    std::vector<bool> flags;
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {thirty_with({0}), {0x02, 0x1E, 0, 0, 0, 0x01, 0, 0, 0}, "Ah4AAAABAAAA"},
      {thirty_with({0, 1}), {0x02, 0x1E, 0, 0, 0, 0x03, 0, 0, 0}, "Ah4AAAADAAAA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_bool_block(c.flags), c.bytes);
    EXPECT_EQ(encode_bool_array(c.flags), c.text);
    Logger log;
    log.set_capture(true);
    log.set_sink([](const LogLine&) {});
    EXPECT_EQ(decode_bool_array(c.text, "StockArray1", log), c.flags);
    EXPECT_TRUE(log.captured().empty());
  }
}

TEST(StoredBoolArray, DamagedValuesAreLoggedAndReadEmpty) {
  struct Case {
    const char* what;
    std::string text;
    std::string logged;  // the start of the logged line
  };
  const Case cases[] = {
      {"four decoded bytes", "Ah4AAA==", "Corrupt preference file for StockArray1"},
      {"empty text", "", "Corrupt preference file for StockArray1"},
      {"kind byte 1", "AR4AAAABAAAA", "StockArray1 is not a boolean array"},
      {"character outside the alphabet", "Ah4A*AABAAAA", "Corrupt preference file for StockArray1 (not Base64"},
      {"missing padding", "Ah4AAA", "Corrupt preference file for StockArray1 (not Base64"},
      {"negative count", "Av////8=", "Corrupt preference file for StockArray1 (element count -1)"},
  };
  for (const Case& c : cases) {
    Logger log;
    log.set_capture(true);
    log.set_sink([](const LogLine&) {});
    EXPECT_TRUE(decode_bool_array(c.text, "StockArray1", log).empty()) << c.what;
    ASSERT_EQ(log.captured().size(), 1u) << c.what;
    EXPECT_EQ(log.captured()[0].text.rfind(c.logged, 0), 0u) << c.what << ": " << log.captured()[0].text;
    EXPECT_EQ(log.captured()[0].level, LogLevel::Error);
  }
}

TEST(StoredBoolArray, FlagsPastTheStoredBytesReadFalse) {
  Logger log;
  // Count 30, one flag byte only.
  auto flags = decode_bool_array("Ah4AAAAB", "StockArray1", log);
  EXPECT_EQ(flags, thirty_with({0}));
  // Count 2, bit 1 set, the high bits of the byte ignored.
  EXPECT_EQ(decode_bool_array("AgIAAAAC", "StockArray1", log), (std::vector<bool>{false, true}));
}

TEST(Base64, StandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : cases) {
    std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(base64_encode(bytes), text);
    auto back = base64_decode(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, bytes);
  }
  EXPECT_FALSE(base64_decode("Zh=="));  // stray bits before the padding
  EXPECT_FALSE(base64_decode("Zg=a"));
  EXPECT_FALSE(base64_decode("=g=="));
}

}  // namespace
}  // namespace hw::game
