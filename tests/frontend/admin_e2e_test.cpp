// The operator's and the master's controls as players meet them, in two real clients over the
// real server: the room's master removes the other player by the "Kick" button of the room's
// player list and that player's screen says why; the operator's broadcast shows as a system
// line in the room chat of the match.
#include <gtest/gtest.h>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(AdminE2E, TheMasterKicksByTheButtonAndTheOperatorsBroadcastShowsInTheRoomChat) {
  TempDir dir;
  write_file(dir.path() / "token", "5b1e0c9d7a3f42e8b6d0c1a9\n");
  std::string sock = (dir.path() / "admin.sock").string();
  const std::string start = "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 3\n";
  write_file(dir.path() / "host.txt", start +
                                          "click StartButton\n"
                                          "wait 3\n"
                                          "click CreateRoomButton\n"
                                          "until 30 object KickButton\n"
                                          "click KickButton\n"
                                          "wait 2\n"
                                          "find PlayerListItem\n"
                                          "click StartGameButton\n"
                                          "until 60 scene Match\n"
                                          "wait 5\n"
                                          "print ChatContent\n"
                                          "quit\n");
  write_file(dir.path() / "guest.txt", start +
                                           "click StartButton\n"
                                           "wait 5\n"
                                           "click RandomButton\n"
                                           "until 30 object ConnectionLost\n"
                                           "print ConnectionMessage\n"
                                           "print ConnectionDetail\n"
                                           "wait 1\n"
                                           "click RandomButton\n"
                                           "quit\n");
  LoopbackServer server(dir.path(), {.args = {"--admin-socket", sock, "--admin-token-file", dir.file("token")}});
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  Child host(headless_client(dir.path(), "host", "host.txt"), dir.path(), "host");
  ASSERT_TRUE(host.wait_for_output("> click StartButton: ok", 60)) << host.out() << host.err();
  Child guest(headless_client(dir.path(), "guest", "guest.txt"), dir.path(), "guest");

  // Once the host is in the match, the operator says something to everyone.
  ASSERT_TRUE(host.wait_for_output("> until 60 scene Match: ok", 90)) << host.out() << host.err();
  Child say({program_path("hushwood-server").string(), "admin", "--socket", sock, "--token-file",
             (dir.path() / "token").string(), "broadcast", "Server restarts at midnight"},
            dir.path(), "say");
  auto said = say.wait(15);
  ASSERT_TRUE(said);
  EXPECT_EQ(*said, 0) << say.out() << say.err();

  auto host_code = host.wait(60);
  auto guest_code = guest.wait(60);
  std::string h = host.out(), g = guest.out();
  SCOPED_TRACE("host:\n" + h + host.err() + "\nguest:\n" + g + guest.err() + "\nserver:\n" + server.err());
  ASSERT_TRUE(host_code && guest_code);
  EXPECT_EQ(script_result(h, "click KickButton"), "ok");
  // After the kick only the master's own row is left.
  EXPECT_EQ(script_result(h, "find PlayerListItem"), "PlayerListItem(Clone)");
  EXPECT_NE(script_result(h, "print ChatContent").find("[Server] Server restarts at midnight"), std::string::npos);
  EXPECT_NE(script_result(g, "print ConnectionMessage").find("You were removed from the game"), std::string::npos);
  EXPECT_NE(script_result(g, "print ConnectionDetail").find("Removed from the room by its master"), std::string::npos);
  EXPECT_NE(server.err().find("removed actor"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
