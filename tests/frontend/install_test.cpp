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

  // The installed settings open the admin console under /run; here it goes to the test's folder.
  write_file(dir.path() / "token", "0d9f8e7a6b5c4d3e2f1a0b9c\n");
  std::string sock = (dir.path() / "admin.sock").string();
  // The settings file is read before the command line wherever it stands, so the port here wins.
  LoopbackServer server(dir.path(), {.args = {"--config", (moved / "etc/hushwood/server.conf").string(),
                                              "--admin-socket", sock, "--admin-token-file", dir.file("token")},
                                     .program = moved / "bin/hushwood-server"});
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());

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
  Child admin({(moved / "bin/hushwood-server").string(), "admin", "--socket", sock, "--token-file",
               (dir.path() / "token").string(), "rooms"},
              dir.path(), "admin");
  auto admin_code = admin.wait(30);
  ASSERT_TRUE(admin_code);
  EXPECT_EQ(*admin_code, 0) << admin.out() << admin.err();
  EXPECT_EQ(admin.out().rfind("ok ", 0), 0u) << admin.out();
}

}  // namespace
}  // namespace hw::test
