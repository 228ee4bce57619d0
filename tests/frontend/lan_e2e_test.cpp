// End to end: a dedicated server on loopback answers LAN discovery; the real client opens the
// "LAN games" screen by a tap, sees the server with its rooms and ping, taps it and plays in a
// room there, although its regions point at a port where nothing listens.
#include <gtest/gtest.h>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(LanE2E, TheLanScreenListsALoopbackServerAndATapOnItLeadsIntoARoomThere) {
  TempDir dir;
  int lan_port = free_udp_port(), nobody = free_udp_port();
  ASSERT_TRUE(lan_port && nobody);
  write_file(dir.path() / "regions.txt", loopback_regions(nobody));
  LoopbackServer server(dir.path(), {.args = {"--lan", "--lan-port", std::to_string(lan_port), "--lan-name", "Den"}});
  ASSERT_TRUE(server.ready()) << server.why_not();

  write_file(dir.path() / "lan.txt",
             "frames 5\nclick LanGamesButton\nuntil 10 object LanGameRow(Clone)\nprint LanGameRow(Clone)\n"
             "click LanGameRow(Clone)\nuntil 30 scene Lobby\nwait 2\nclick CreateRoomButton\nwait 2\nprint RoomName\n"
             "quit\n");
  Child client({program_path("hushwood").string(), "--headless", "--no-embedded-server", "--data-dir",
                (dir.path() / "client").string(), "--region-config", "regions.txt", "--lan-discovery",
                "127.0.0.1:" + std::to_string(lan_port), "--script", "lan.txt"},
               dir.path(), "client");
  auto code = client.wait(90);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err() + "\nserver:\n" + server.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  std::string row = script_result(out, "print LanGameRow(Clone)");
  EXPECT_NE(row.find("Den"), std::string::npos) << row;
  EXPECT_NE(row.find("0 "), std::string::npos) << row;  // no rooms yet
  EXPECT_NE(row.find(" ms"), std::string::npos) << row;
  EXPECT_NE(script_result(out, "print RoomName").find_first_of("0123456789"), std::string::npos);
  EXPECT_NE(server.err().find("joined"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
