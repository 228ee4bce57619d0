// Bot players end to end: the real server and two `hushwood --headless --bot` processes,
// each with a data folder and a source address of its own, meet in one room, reach the
// match and walk it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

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
  int port = free_udp_port();
  ASSERT_NE(port, 0);
  std::string at = "127.0.0.1:" + std::to_string(port) + "\n";
  std::ofstream(dir.path() / "regions.txt") << "eu = " << at << "ru = " << at << "us = " << at << "asia = " << at;
  Child server({program_path("hushwood-server").string(), "--port", std::to_string(port), "--bind", "127.0.0.1"},
               dir.path(), "server");
  ASSERT_TRUE(server.wait_for_output("listening on 127.0.0.1:" + std::to_string(port), 30, true)) << server.err();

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
