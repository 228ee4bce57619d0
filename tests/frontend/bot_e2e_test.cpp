// Bot players end to end: the real server and two `hushwood --headless --bot` processes,
// each with a data folder and a source address of its own, meet in one room, reach the
// match and walk it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

std::vector<std::string> bot(const std::filesystem::path& dir, const std::string& name, const std::string& address) {
  return {program_path("hushwood").string(),
          "--headless",
          "--bot",
          "--no-embedded-server",
          "--bot-chat-every",
          "3",
          "--bind",
          address,
          "--data-dir",
          (dir / name).string(),
          "--region-config",
          (dir / "regions.txt").string()};
}

std::string room_of(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("bot: in room (\\d+)")) ? m[1].str() : std::string();
}

TEST(BotE2E, TwoBotProcessesMeetInOneRoomReachTheMatchAndWalkIt) {
  TempDir dir;
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());

  // The first finds no room and makes one; the second, started once it is there, finds it.
  Child a(bot(dir.path(), "a", "127.0.4.1"), dir.path(), "a");
  ASSERT_TRUE(a.wait_for_output("bot: in room", 90)) << a.out() << a.err();
  EXPECT_NE(a.out().find("bot: creating a room"), std::string::npos) << a.out();
  Child b(bot(dir.path(), "b", "127.0.4.2"), dir.path(), "b");
  ASSERT_TRUE(b.wait_for_output("bot: in the match", 120)) << b.out() << b.err();
  ASSERT_TRUE(a.wait_for_output("bot: in the match", 60)) << a.out() << a.err();
  EXPECT_EQ(room_of(a.out()), room_of(b.out())) << a.out() << "\n---\n" << b.out();
  EXPECT_NE(a.out().find("as master"), std::string::npos) << a.out();
  EXPECT_NE(a.out().find("bot: starting the match with 2 players"), std::string::npos) << a.out();
  // They walk the level by the movement keys, and talk.
  EXPECT_TRUE(a.wait_for_output("bot: walked 10 m", 60)) << a.out();
  EXPECT_TRUE(b.wait_for_output("bot: walked 10 m", 60)) << b.out();
  EXPECT_TRUE(b.wait_for_output("bot: said", 30)) << b.out();

  // Each came from its own source address, as separate players do.
  std::string log = server.err();
  EXPECT_NE(log.find("joined: 127.0.4.1"), std::string::npos) << log;
  EXPECT_NE(log.find("joined: 127.0.4.2"), std::string::npos) << log;
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

std::vector<std::string> player(const std::filesystem::path& dir, const std::string& name, const std::string& address) {
  return {program_path("hushwood").string(),
          "--headless",
          "--no-embedded-server",
          "--bind",
          address,
          "--data-dir",
          (dir / name).string(),
          "--region-config",
          (dir / "regions.txt").string(),
          "--script",
          (dir / (name + ".txt")).string()};
}

// The master fills its room with bots from the room panel; a human who then wants in at
// random gets a bot's seat.
TEST(BotE2E, TheMasterAddsBotsFromTheRoomPanelAndABotGivesItsSeatToAHuman) {
  TempDir dir;
  const std::string start =
      "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 3\n"
      "click StartButton\nwait 3\n";
  std::ofstream(dir.path() / "host.txt") << start
                                         << "click CreateRoomButton\nuntil 20 object AddBotButton\n"
                                            "click AddBotButton\nwait 1\nprint BotStatus\n"
                                            "click AddBotButton\nwait 1\nclick AddBotButton\nwait 1\n"
                                            "wait 25\nprint Players\nuntil 60 text Players 4/4\nprint BotStatus\n"
                                            "print RoomName\nwait 40\nquit\n";
  std::ofstream(dir.path() / "guest.txt") << start
                                          << "click RandomButton\nuntil 30 object LeaveRoomButton\n"
                                             "wait 3\nprint Players\nquit\n";
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  Child host(player(dir.path(), "host", "127.0.5.1"), dir.path(), "host");
  ASSERT_TRUE(host.wait_for_output("> print BotStatus:", 60)) << host.out() << host.err();
  EXPECT_NE(host.out().find("Bot 1 on its way"), std::string::npos) << host.out();
  ASSERT_TRUE(server.wait_for_output("(4/4)", 90, true)) << server.err() << host.out();
  // With its three bots in, the host's "on its way" line is over.
  ASSERT_TRUE(host.wait_for_output("> print RoomName:", 60)) << host.out();
  {
    const std::string out = host.out();
    const std::size_t at = out.rfind("> print BotStatus:");
    EXPECT_NE(out.substr(at, out.find('\n', at) - at).find("text=\"\""), std::string::npos) << out;
  }

  Child guest(player(dir.path(), "guest", "127.0.6.1"), dir.path(), "guest");
  ASSERT_TRUE(guest.wait_for_output("> until 30 object LeaveRoomButton: ok", 60)) << guest.out() << server.err();
  EXPECT_TRUE(server.wait_for_output("seat handed over", 10, true)) << server.err();
  EXPECT_NE(server.err().find("joined: 127.0.6.1"), std::string::npos) << server.err();
  // Started by a client on 127.0.5.1, the bots send from the addresses after it.
  for (const char* a : {"joined: 127.0.5.2", "joined: 127.0.5.3", "joined: 127.0.5.4"})
    EXPECT_NE(server.err().find(a), std::string::npos) << a << "\n" << server.err();
  // The bot that went quits; the host's bots end with the host.
  host.stop();
  // Every seat empties: the host, the two bots it still ran, and the bot that made room.
  auto gone = [&] {
    for (int i = 0; i < 200; ++i) {
      std::string log = server.err();
      int left = 0;
      for (std::size_t at = log.find("left: "); at != std::string::npos; at = log.find("left: ", at + 1)) ++left;
      if (left >= 4) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  EXPECT_TRUE(gone()) << server.err();
}

}  // namespace
}  // namespace hw::test
