// End to end in cluster mode: redis-server and two hushwood-server nodes on it, and two real
// clients whose regions point at different nodes. The host creates a room by taps on node 0;
// the guest, on node 1, taps Random and lands in the host's room (node 1 redirects it to
// node 0, the client follows by itself), and both reach the match. The guest runs windowed
// on a virtual display and takes a picture of the room panel.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

bool port_free(int port, int type = SOCK_DGRAM) {
  int s = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// A room port whose chat port (the next one) is free too.
int free_node_port() {
  for (int i = 0; i < 50; ++i)
    if (int p = free_udp_port(); p > 0 && p < 65535 && port_free(p + 1)) return p;
  return 0;
}

TEST(ClusterE2E, AGuestOnAnotherNodeTapsRandomAndLandsInTheHostsRoom) {
  if (::access("/usr/bin/redis-server", X_OK) != 0) GTEST_SKIP() << "redis-server is not installed";
  TempDir dir;
  int redis_port = free_udp_port();
  while (!port_free(redis_port, SOCK_STREAM)) redis_port = free_udp_port();  // Redis listens on TCP
  int ports[2] = {free_node_port(), 0};
  do ports[1] = free_node_port();
  while (ports[1] == ports[0] || ports[1] == ports[0] + 1 || ports[1] + 1 == ports[0]);
  ASSERT_TRUE(ports[0] != 0 && ports[1] != 0);
  Child redis({"/usr/bin/redis-server", "--port", std::to_string(redis_port), "--bind", "127.0.0.1", "--save", "",
               "--appendonly", "no"},
              dir.path(), "redis");
  ASSERT_TRUE(redis.wait_for_output("Ready to accept connections", 20)) << redis.out();
  std::vector<std::unique_ptr<LoopbackServer>> nodes;
  for (int i = 0; i < 2; ++i) {
    const std::string node = "node" + std::to_string(i);
    nodes.push_back(std::make_unique<LoopbackServer>(
        dir.path(), ServerOptions{.args = {"--redis", "127.0.0.1:" + std::to_string(redis_port), "--node-id", node},
                                  .name = node,
                                  .port = ports[i]}));
    ASSERT_TRUE(nodes.back()->ready()) << nodes.back()->why_not();
  }
  nodes[0]->write_regions(dir.path(), "host-regions.txt");
  nodes[1]->write_regions(dir.path(), "guest-regions.txt");
  write_file(dir.path() / "host.txt",
             "frames 5\nclick StartButton\nwait 3\nscene\nclick CreateRoomButton\nwait 2\nprint RoomName\n"
             // Once the guest is in, it has some seconds to read and picture the room panel.
             "until 40 text Players 2/4\nwait 8\nprint Players\nclick StartGameButton\nuntil 60 scene Match\n"
             "scene\nwait 6\nfind PlayerManager\nquit\n");
  write_file(dir.path() / "guest.txt",
             "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 5\nwait 1\nclick StartButton\n"
             "until 60 scene Lobby\nwait 1\nscene\nclick RandomButton\n"
             "until 20 object RoomName\n"
             "wait 1\nprint RoomName\nprint Players\nframes 10\nscreenshot cluster_room.png\n"
             "until 60 scene Match\nscene\nwait 4\nfind PlayerManager\nwait 8\nquit\n");

  VirtualDisplay display;
  auto client = [&](const std::string& name, bool windowed) {
    std::vector<std::string> args{program_path("hushwood").string(),
                                  "--no-embedded-server",
                                  "--data-dir",
                                  (dir.path() / name).string(),
                                  "--region-config",
                                  name + "-regions.txt",
                                  "--script",
                                  name + ".txt"};
    std::map<std::string, std::string> env;
    if (!windowed || display.display().empty()) args.insert(args.begin() + 1, "--headless");
    else env["DISPLAY"] = display.display();
    return std::make_unique<Child>(args, dir.path(), name, env);
  };
  auto host = client("host", false);
  ASSERT_TRUE(host->wait_for_output("> click StartButton: ok", 60)) << host->out() << host->err();
  auto guest = client("guest", true);

  auto host_code = host->wait(120);
  auto guest_code = guest->wait(60);
  std::string h = host->out(), g = guest->out();
  SCOPED_TRACE("host:\n" + h + host->err() + "\nguest:\n" + g + guest->err() + "\nnode1:\n" + nodes[1]->err());
  ASSERT_TRUE(host_code && guest_code);
  EXPECT_EQ(*host_code, 0);
  EXPECT_EQ(*guest_code, 0);
  EXPECT_EQ(printed_room_name(h).size(), 5u);
  EXPECT_EQ(printed_room_name(h), printed_room_name(g));
  EXPECT_NE(h.find("2/4"), std::string::npos);
  EXPECT_NE(g.find("> scene: 2 Match"), std::string::npos);
  EXPECT_NE(h.find("> find PlayerManager: PlayerManager(Clone), PlayerManager(Clone)"), std::string::npos);
  // The guest's node sent it on to the host's.
  EXPECT_NE(nodes[1]->err().find("sent "), std::string::npos);
  EXPECT_NE(nodes[1]->err().find("127.0.0.1:" + std::to_string(ports[0])), std::string::npos);
  if (!display.display().empty()) {
    EXPECT_EQ(script_result(g, "screenshot cluster_room.png"), "ok");
    std::filesystem::copy_file(dir.path() / "cluster_room.png", "/tmp/cluster_e2e_room.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace hw::test
