// End to end: the real room server and two headless clients that meet in one room and
// reach the match, driven by automation scripts.
#include <gtest/gtest.h>

#include <fstream>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(ClientE2E, TwoHeadlessClientsMeetInOneRoomAndReachTheMatch) {
  TempDir dir;
  write_file(
      dir.path() / "host.txt",
      "frames 5\nclick StartButton\nwait 3\nscene\nclick CreateRoomButton\nwait 2\nprint RoomName\n"
      "wait 5\nprint Players\nclick StartGameButton\nuntil 60 scene Match\nscene\nwait 6\nfind PlayerManager\nquit\n");
  // The guest stays in the match until the host has counted the player managers.
  write_file(dir.path() / "guest.txt",
             "frames 5\nclick StartButton\nwait 4\nscene\nclick RandomButton\nwait 3\nprint RoomName\n"
             "print Players\nuntil 60 scene Match\nscene\nfind PlayerManager\nwait 10\nquit\n");

  LoopbackServer server(dir.path(), {.args = {"--log-level", "info"}});
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  // No embedded server: the standalone one must be what both clients use.
  auto client = [&](const char* name) {
    return std::make_unique<Child>(headless_client(dir.path(), name, std::string(name) + ".txt"), dir.path(), name);
  };
  auto host = client("host");
  // The guest's script is timed from its start to find the host's room: start it once the
  // host's script runs.
  ASSERT_TRUE(host->wait_for_output("> click StartButton: ok", 60)) << host->out() << host->err();
  auto guest = client("guest");

  auto host_code = host->wait(90);
  auto guest_code = guest->wait(30);
  std::string h = host->out(), g = guest->out();
  SCOPED_TRACE("host:\n" + h + host->err() + "\nguest:\n" + g + guest->err());
  ASSERT_TRUE(host_code && guest_code);
  EXPECT_EQ(*host_code, 0);
  EXPECT_EQ(*guest_code, 0);

  EXPECT_NE(h.find("> scene: 1 Lobby"), std::string::npos);
  // The guest's random join lands in the host's room, named alike on both.
  EXPECT_EQ(printed_room_name(h).size(), 5u);
  EXPECT_EQ(printed_room_name(h), printed_room_name(g));
  EXPECT_NE(h.find("2/4"), std::string::npos);
  EXPECT_NE(h.find("> scene: 2 Match"), std::string::npos);
  EXPECT_NE(g.find("> scene: 2 Match"), std::string::npos);
  // One player manager per client, on both.
  EXPECT_NE(h.find("> find PlayerManager: PlayerManager(Clone), PlayerManager(Clone)"), std::string::npos);
  EXPECT_EQ(h.find("error:"), std::string::npos);
  EXPECT_EQ(g.find("error:"), std::string::npos);
}

// With nothing on the port, the first client hosts the room server inside itself; the
// second finds the port taken, starts none and joins the first one's room.
TEST(ClientE2E, FirstClientHostsTheEmbeddedServerAndASecondJoinsIt) {
  TempDir dir;
  int port = free_udp_port();
  ASSERT_NE(port, 0);
  write_file(dir.path() / "regions.txt", loopback_regions(port));
  write_file(dir.path() / "first.txt",
             "frames 5\nclick StartButton\nwait 3\nclick CreateRoomButton\nwait 2\nprint RoomName\nwait 8\nprint "
             "Players\nquit\n");
  write_file(dir.path() / "second.txt",
             "frames 5\nclick StartButton\nwait 4\nclick RandomButton\nwait 3\nprint RoomName\nwait 10\nquit\n");
  auto client = [&](const char* name) {
    return std::make_unique<Child>(
        std::vector<std::string>{program_path("hushwood").string(), "--headless", "--data-dir",
                                 (dir.path() / name).string(), "--region-config", "regions.txt", "--script",
                                 std::string(name) + ".txt"},
        dir.path(), name);
  };
  auto first = client("first");
  // The second must find the port taken: start it once the first hosts.
  ASSERT_TRUE(first->wait_for_output("hosting rooms on 127.0.0.1:" + std::to_string(port), 60, true))
      << first->out() << first->err();
  auto second = client("second");
  auto c1 = first->wait(60), c2 = second->wait(30);
  std::string a = first->out(), b = second->out();
  SCOPED_TRACE("first:\n" + a + first->err() + "\nsecond:\n" + b + second->err());
  ASSERT_TRUE(c1 && c2);
  EXPECT_EQ(*c1, 0);
  EXPECT_EQ(*c2, 0);
  EXPECT_NE(first->err().find("hosting rooms on 127.0.0.1:" + std::to_string(port)), std::string::npos);
  EXPECT_EQ(second->err().find("hosting rooms"), std::string::npos);
  EXPECT_EQ(printed_room_name(a).size(), 5u);
  EXPECT_EQ(printed_room_name(a), printed_room_name(b));
  EXPECT_NE(a.find("2/4"), std::string::npos);
}

// The game's scene table reaches the console as data: listed, loaded by name, unknown ones refused.
TEST(ClientE2E, TheConsoleListsAndLoadsTheScenesOfTheTable) {
  TempDir dir;
  write_file(dir.path() / "scenes.txt", "frames 3\nscenes\nscene Workshop\nscene\nscene 9\nscene 0\nscene\nquit\n");
  Child c({program_path("hushwood").string(), "--headless", "--no-embedded-server", "--data-dir",
           (dir.path() / "d").string(), "--script", "scenes.txt"},
          dir.path(), "scenes");
  auto code = c.wait(60);
  std::string out = c.out();
  SCOPED_TRACE(out + c.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 1) << "one command (scene 9) fails";
  EXPECT_NE(out.find("> scenes: 0 Menu (levels/menu.json), 1 Lobby (levels/lobby.json), 2 Match (levels/match.json), "
                     "3 MatchLoading (levels/match_loading.json), 4 ReturnLoading (levels/return_loading.json), "
                     "5 Workshop (workshop/garage.json)"),
            std::string::npos);
  EXPECT_NE(out.find("> scene Workshop: ok\n> scene: 5 Workshop"), std::string::npos);
  EXPECT_NE(out.find("> scene 9: error: no scene \"9\" in the build (0 Menu, 1 Lobby, 2 Match, 3 MatchLoading, "
                     "4 ReturnLoading, 5 Workshop)"),
            std::string::npos);
  EXPECT_NE(out.find("> scene 0: ok\n> scene: 0 Menu"), std::string::npos);
}

TEST(ClientE2E, BadScriptIsRefusedBeforeStartingByLine) {
  TempDir dir;
  write_file(dir.path() / "bad.txt", "wait 1\nclik Start\n");
  Child c({program_path("hushwood").string(), "--headless", "--data-dir", (dir.path() / "d").string(), "--script",
           "bad.txt"},
          dir.path(), "bad");
  auto code = c.wait(30);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 2);
  EXPECT_NE(c.err().find("line 2: unknown command \"clik\""), std::string::npos) << c.err();
}

// Two clients on one data folder would lose each other's settings; the second refuses.
TEST(ClientE2E, SecondInstanceOnTheSameDataFolderExplainsAndExits) {
  TempDir dir;
  std::ofstream(dir.path() / "idle.txt") << "wait 20\nquit\n";
  std::ofstream(dir.path() / "quick.txt") << "quit\n";
  auto args = [&](const char* script) {
    return std::vector<std::string>{program_path("hushwood").string(),
                                    "--headless",
                                    "--no-embedded-server",
                                    "--data-dir",
                                    (dir.path() / "shared").string(),
                                    "--script",
                                    script};
  };
  Child first(args("idle.txt"), dir.path(), "first");
  // Its script runs once it holds the data folder.
  ASSERT_TRUE(first.wait_for_output("> wait 20: ok", 60)) << first.err();
  Child second(args("quick.txt"), dir.path(), "second");
  auto code = second.wait(30);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 1);
  EXPECT_NE(second.err().find("--data-dir"), std::string::npos) << second.err();
}

}  // namespace
}  // namespace hw::test
