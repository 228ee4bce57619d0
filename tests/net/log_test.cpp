#include "base/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/log_categories.hpp"

namespace hw {
namespace {

constexpr LogCategory kScenes{"scenes"};

// The category comes first and is its own type, so a call with text and
// category swapped, or with a bare string for the category, does not compile.
template <class A, class B>
concept Loggable = requires(const Logger& log, A a, B b) {
  log.error(a, b);
};
static_assert(Loggable<LogCategory, const char*>);
static_assert(Loggable<LogCategory, std::string>);
static_assert(!Loggable<const char*, LogCategory>);
static_assert(!Loggable<std::string, LogCategory>);
static_assert(!Loggable<const char*, const char*>);
static_assert(!std::is_convertible_v<const char*, LogCategory>);

TEST(Logger, PassesLinesAtTheMinimumLevelAndAboveToItsSinkAndCapture) {
  std::vector<std::string> seen;
  Logger log(
      [&](const LogLine& l) { seen.push_back(std::string(to_string(l.level)) + " " + l.category + " " + l.text); },
      LogLevel::Warning);
  log.set_capture(true);
  log.debug(logcat::room_server, "d");
  log.info(logcat::room_server, "i");
  log.warning(logcat::room_server, "w");
  log.error(kScenes, "e");
  EXPECT_EQ(seen, (std::vector<std::string>{"warning room-server w", "error scenes e"}));
  ASSERT_EQ(log.captured().size(), 2u);
  EXPECT_TRUE(log.contains("e"));
  EXPECT_FALSE(log.contains("i"));

  log.set_min_level(LogLevel::Off);
  log.error(kScenes, "e");
  EXPECT_EQ(log.count("e"), 1);
}

TEST(Logger, SilentLoggerStillCaptures) {
  Logger log = Logger::silent();
  EXPECT_FALSE(log.enabled(LogLevel::Error));
  log.set_capture(true);
  log.info(logcat::room_client, "joined");
  log.info(logcat::room_client, "joined");
  EXPECT_EQ(log.count("joined"), 2);
  EXPECT_EQ(log.captured()[0].category, "room-client");
}

TEST(Logger, ParsesLevelNamesAndFallsBackOnAnythingElse) {
  struct Case {
    const char* text;
    LogLevel want;
  } cases[] = {{"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
               {"error", LogLevel::Error}, {"off", LogLevel::Off},   {"Warning", LogLevel::Info},
               {"", LogLevel::Info},       {"warn", LogLevel::Info}};
  for (const auto& c : cases) EXPECT_EQ(parse_log_level(c.text, LogLevel::Info), c.want) << c.text;
}

}  // namespace
}  // namespace hw
