// The room panel's Add bot status line speaks the player's language, like every other text
// of the lobby that the code builds.
#include <gtest/gtest.h>

#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"

namespace hw::game {
namespace {

using namespace testing;

struct StatusCase {
  const char* language;
  bool starts;  // whether the program can start the bot
  const char* status;
};

TEST(BotInvite, TheStatusLineOfAPressIsInTheStoredLanguage) {
  const StatusCase cases[] = {
      {"", true, "Бот 1 уже в пути"},
      {"Eng", true, "Bot 1 on its way"},
      {"Por", true, "Bot 1 a caminho"},
      {"Ukr", true, "Бот 1 вже в дорозі"},
      {"Ukr", false, "Бота не запущено: no bot program"},
      {"Eng", false, "No bot: no bot program"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.starts ? " starts" : " fails"));
    GamePhones g;
    g.settings.start_bot = [&c](const std::string&) -> hw::Expected<void, std::string> {
      if (c.starts) return {};
      return hw::Unexpected(std::string("no bot program"));
    };
    test::Phone& p = g.browsing("ann", [&c](engine::World& w) { keys::set(w.prefs(), keys::kLanguage, c.language); });
    ASSERT_TRUE(press(p, "CreateRoomButton"));
    ASSERT_TRUE(g.run_until([&] { return shown(p, "AddBotButton"); }));
    ASSERT_TRUE(press(p, "AddBotButton"));
    g.room.frame();
    EXPECT_EQ(label(p, "BotStatus"), c.status);
  }
}

// "On its way" is about a bot not yet in the room: the line goes once every bot started has
// come in, not before, and a failed press's reason stays.
TEST(BotInvite, TheOnItsWayLineGoesOnceTheStartedBotsHaveComeIn) {
  GamePhones g;
  bool starts = true;
  g.settings.start_bot = [&starts](const std::string&) -> hw::Expected<void, std::string> {
    if (starts) return {};
    return hw::Unexpected(std::string("no bot program"));
  };
  test::Phone& ann = g.browsing("ann", [](engine::World& w) { keys::set(w.prefs(), keys::kLanguage, "Eng"); });
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(ann, "AddBotButton"); }));
  ASSERT_TRUE(press(ann, "AddBotButton"));
  ASSERT_TRUE(press(ann, "AddBotButton"));
  g.room.frame();
  EXPECT_EQ(label(ann, "BotStatus"), "Bot 2 on its way");

  std::size_t in_room = 1;
  auto join = [&](const std::string& nick) {
    test::Phone& b = g.browsing(nick);
    EXPECT_TRUE(press(b, "RandomButton"));
    ++in_room;
    EXPECT_TRUE(g.run_until([&] { return client(ann).players().size() == in_room; })) << nick << " did not join";
    g.room.frame();
  };
  join("bot1");
  EXPECT_EQ(label(ann, "BotStatus"), "Bot 2 on its way") << "one of two bots is still out";
  join("bot2");
  EXPECT_EQ(label(ann, "BotStatus"), "");

  starts = false;
  ASSERT_TRUE(press(ann, "AddBotButton"));
  join("carl");
  EXPECT_EQ(label(ann, "BotStatus"), "No bot: no bot program");
}

}  // namespace
}  // namespace hw::game
