// The installed game: `cmake --install` into a prefix that is then moved elsewhere, so that
// neither the configured prefix nor the build tree can stand in for it. The moved tree's
// programs must find their data beside themselves, and the server and a headless client
// must play through a room with nothing but what was installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

namespace fs = std::filesystem;

TEST(Install, AMovedInstallRunsTheServerAndAHeadlessClientFromItsOwnData) {
  TempDir dir;
  fs::path stage = dir.path() / "stage", moved = dir.path() / "moved";
  Child install({HW_CMAKE_COMMAND, "--install", HW_BUILD_DIR, "--prefix", stage.string()}, dir.path(), "install");
  auto installed = install.wait(120);
  ASSERT_TRUE(installed && *installed == 0) << install.out() << install.err();
  for (const char* f : {"bin/hushwood", "bin/hushwood-server", "share/hushwood/levels/match.json",
                        "share/applications/hushwood.desktop", "share/icons/hicolor/scalable/apps/hushwood.svg",
                        "etc/hushwood/server.conf", "lib/systemd/system/hushwood-server.service"})
    EXPECT_TRUE(fs::exists(stage / f)) << f;
  fs::rename(stage, moved);

  Child where({(moved / "bin/hushwood").string(), "--where", "--data-dir", (dir.path() / "data").string()}, dir.path(),
              "where");
  ASSERT_TRUE(where.wait(30));
  EXPECT_NE(where.out().find("assets " + (moved / "share/hushwood").string() + "\n"), std::string::npos)
      << where.out() << where.err();

  int port = free_udp_port();
  ASSERT_NE(port, 0);
  write_file(dir.path() / "regions.txt", loopback_regions(port));
  Child server({(moved / "bin/hushwood-server").string(), "--config", (moved / "etc/hushwood/server.conf").string(),
                "--port", std::to_string(port), "--bind", "127.0.0.1"},
               dir.path(), "server");
  ASSERT_TRUE(server.wait_for_output("listening on 127.0.0.1:" + std::to_string(port), 30, true)) << server.err();

  write_file(dir.path() / "play.txt",
             "frames 5\nclick StartButton\nuntil 30 scene Lobby\nwait 2\nclick CreateRoomButton\nwait 2\n"
             "print RoomName\nquit\n");
  Child client({(moved / "bin/hushwood").string(), "--headless", "--no-embedded-server", "--data-dir",
                (dir.path() / "client").string(), "--region-config", "regions.txt", "--script", "play.txt"},
               dir.path(), "client");
  auto code = client.wait(90);
  ASSERT_TRUE(code) << client.out() << client.err();
  EXPECT_EQ(*code, 0) << client.out() << client.err();
  EXPECT_NE(script_result(client.out(), "print RoomName").find_first_of("0123456789"), std::string::npos)
      << client.out();
  EXPECT_NE(server.err().find("joined"), std::string::npos) << server.err();
}

}  // namespace
}  // namespace hw::test
