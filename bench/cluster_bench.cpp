// The cluster under load: hushwood-loadgen's 4,000 players in 1,000 rooms of four against
// three hushwood-server nodes on one Redis, all on this machine; then the same load on one
// node without Redis. Figures (the window measured once every player is in a room):
//   net.cluster_4000_ccu_cpu_pct  the three nodes' CPU added up, % of one core
//   net.cluster_relay_p99_ms      a stream's owner-to-receiver time in the probe rooms (p99)
//   net.cross_node_join_ms        median join request on one node to joined on another
//   net.cluster_vs_single_cpu     the cluster's CPU over the single node's for the same load
//   net.raw_single_node_4000_cpu_pct  that single node's CPU (the baseline)
// HW_CLUSTER_BENCH_PLAYERS overrides the 4,000 (a quick look); the figures keep their names.
// Each run's line on stderr also says how long a node waited, runnable, for a CPU in the
// window: a relay tail that comes with a large wait is this machine's other load.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.hpp"

namespace {

struct Proc {
  pid_t pid = -1;
  ~Proc() { stop(); }
  void stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300 && ::waitpid(pid, nullptr, WNOHANG) != pid; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, WNOHANG);
    pid = -1;
  }
};

pid_t spawn(const std::vector<std::string>& argv, const std::string& log, int* out_fd = nullptr) {
  int fds[2] = {-1, -1};
  if (out_fd && ::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out_fd ? fds[1] : fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (out_fd) {
    ::close(fds[1]);
    *out_fd = fds[0];
  }
  return pid;
}

int free_port(int type) {
  int s = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// user + system CPU seconds of a process so far.
double cpu_s(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto close = all.rfind(')');
  if (close == std::string::npos) return NAN;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Seconds a process's threads have waited, runnable, for a CPU (the scheduler's run delay):
// the part of a latency that is the machine's load and not the program's work.
double run_delay_s(pid_t pid) {
  double total = 0;
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task :
       std::filesystem::directory_iterator(dir, std::filesystem::directory_options::skip_permission_denied)) {
    std::ifstream f(task.path() / "schedstat");
    double on_cpu = 0, waited = 0;
    if (f >> on_cpu >> waited) total += waited / 1e9;
  }
  return total;
}

std::string read_log(const std::string& path) {
  std::ifstream f(path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool wait_log(const std::string& path, const std::string& needle, double timeout_s) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < until) {
    if (read_log(path).find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

struct Run {
  double cpu_pct = NAN;
  double waited_ms_per_s = NAN;       // the nodes' run delay in the window, per node and second
  std::map<std::string, double> out;  // the load generator's "name value" lines
};

// Runs the load generator against `nodes` (pids for the CPU); CPU over its measured window.
Run load(const std::vector<std::string>& nodes, const std::vector<pid_t>& pids, int players, const std::string& dir,
         const std::string& name) {
  std::string list;
  for (const auto& n : nodes) list += (list.empty() ? "" : ",") + n;
  int fd = -1;
  Proc lg;
  lg.pid = spawn({HW_BENCH_APPS_DIR "/hushwood-loadgen", "--nodes", list, "--players", std::to_string(players),
                  "--measure-s", "15", "--threads", "4", "--ramp-per-s", "300"},
                 dir + "/" + name + "-loadgen.log", &fd);
  Run r;
  FILE* in = ::fdopen(fd, "r");
  char line[256];
  std::vector<double> cpu0, waited0;
  auto t0 = std::chrono::steady_clock::now();
  while (in && std::fgets(line, sizeof line, in)) {
    std::string l(line);
    if (l.rfind("measuring", 0) == 0) {
      for (pid_t p : pids) {
        cpu0.push_back(cpu_s(p));
        waited0.push_back(run_delay_s(p));
      }
      t0 = std::chrono::steady_clock::now();
    } else if (l.rfind("done", 0) == 0 && !cpu0.empty()) {
      double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      double used = 0, waited = 0;
      for (std::size_t i = 0; i < pids.size(); ++i) {
        used += cpu_s(pids[i]) - cpu0[i];
        waited += run_delay_s(pids[i]) - waited0[i];
      }
      r.cpu_pct = used / wall * 100;
      r.waited_ms_per_s = waited * 1000 / wall / static_cast<double>(pids.size());
    } else {
      std::istringstream s(l);
      std::string k;
      double v;
      if (s >> k >> v) r.out[k] = v;
    }
  }
  if (in) std::fclose(in);
  int status = 0;
  ::waitpid(lg.pid, &status, 0);
  lg.pid = -1;
  std::fprintf(stderr,
               "%s: cpu %.1f %%, %g of %g players in rooms, %g failures; relay p50 %.2f p99 %.2f ms (%g samples); "
               "cross-node join median %.1f p99 %.1f ms (%g joins); a node waited %.1f ms a second for a CPU\n",
               name.c_str(), r.cpu_pct, r.out["in_room"], r.out["players"], r.out["failures"], r.out["relay_p50_ms"],
               r.out["relay_p99_ms"], r.out["relay_samples"], r.out["cross_join_median_ms"], r.out["cross_join_p99_ms"],
               r.out["cross_joins"], r.waited_ms_per_s);
  return r;
}

}  // namespace

int main() {
  int players = 4000;
  if (const char* p = std::getenv("HW_CLUSTER_BENCH_PLAYERS")) players = std::max(8, std::atoi(p));
  std::string dir = std::getenv("HW_BENCH_DIR") ? std::getenv("HW_BENCH_DIR") : "/tmp";
  dir += "/cluster_bench";
  std::system(("mkdir -p '" + dir + "'").c_str());
  hw::bench::Figures f;

  Run cluster;
  {
    int redis_port = free_port(SOCK_STREAM);
    Proc redis;
    redis.pid = spawn({"/usr/bin/redis-server", "--port", std::to_string(redis_port), "--bind", "127.0.0.1", "--save",
                       "", "--appendonly", "no"},
                      dir + "/redis.log");
    if (!wait_log(dir + "/redis.log", "Ready to accept connections", 10)) {
      std::fprintf(stderr, "cluster_bench: redis-server did not start (see %s/redis.log)\n", dir.c_str());
      return 1;
    }
    std::vector<Proc> nodes(3);
    std::vector<std::string> addresses;
    std::vector<pid_t> pids;
    for (int i = 0; i < 3; ++i) {
      // The chat service on the room port + 1, where the load generator's global chatters go.
      int port = free_port(SOCK_DGRAM);
      std::string log = dir + "/node" + std::to_string(i) + ".log";
      nodes[i].pid =
          spawn({HW_BENCH_APPS_DIR "/hushwood-server", "--bind", "127.0.0.1", "--port", std::to_string(port), "--redis",
                 "127.0.0.1:" + std::to_string(redis_port), "--log-level", "warning", "--max-peers", "4031"},
                log);
      addresses.push_back("127.0.0.1:" + std::to_string(port));
      pids.push_back(nodes[i].pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cluster = load(addresses, pids, players, dir, "cluster");
  }
  Run single;
  {
    int port = free_port(SOCK_DGRAM);
    Proc node;
    node.pid = spawn({HW_BENCH_APPS_DIR "/hushwood-server", "--bind", "127.0.0.1", "--port", std::to_string(port),
                      "--log-level", "warning", "--max-peers", "4031"},
                     dir + "/single.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    single = load({"127.0.0.1:" + std::to_string(port)}, {node.pid}, players, dir, "single");
  }
  auto ok = [&](Run& r) { return r.out["in_room"] >= 0.99 * players; };
  if (!ok(cluster) || !ok(single)) std::fprintf(stderr, "cluster_bench: not every player got into a room\n");
  f.add("net.cluster_4000_ccu_cpu_pct", ok(cluster) ? cluster.cpu_pct : NAN, "%");
  f.add("net.cluster_relay_p99_ms", cluster.out.count("relay_p99_ms") ? cluster.out["relay_p99_ms"] : NAN, "ms");
  f.add("net.cross_node_join_ms", cluster.out.count("cross_join_median_ms") ? cluster.out["cross_join_median_ms"] : NAN,
        "ms");
  f.add("net.raw_single_node_4000_cpu_pct", ok(single) ? single.cpu_pct : NAN, "%");
  f.add("net.cluster_vs_single_cpu", ok(cluster) && ok(single) ? cluster.cpu_pct / single.cpu_pct : NAN, "x");
  return 0;
}
