#pragma once
// The metrics page over HTTP (GET /metrics, Prometheus text). It serves on its own thread
// the last text the server loop published, so a scrape never waits on or touches the
// server's state, and a slow scraper never slows a tick.
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/expected.hpp"

namespace httplib {
class Server;
}

namespace hw::app {

class MetricsEndpoint {
 public:
  // Binds host:port (port 0: any free one) and starts serving.
  static Expected<std::unique_ptr<MetricsEndpoint>, std::string> start(const std::string& host, int port);
  ~MetricsEndpoint();
  MetricsEndpoint(const MetricsEndpoint&) = delete;
  MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

  int port() const { return port_; }
  void publish(std::string text);

 private:
  MetricsEndpoint();
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mu_;
  std::string text_;
};

// "127.0.0.1:9105" or "9105" (then on loopback); false for anything else.
bool parse_host_port(const std::string& text, std::string& host, int& port);

}  // namespace hw::app
