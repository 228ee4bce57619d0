#include "engine/bundles/loopback_web_server.hpp"

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace hw::engine::bundles {

struct LoopbackWebServer::Impl {
  httplib::Server server;
  std::thread thread;
  std::atomic<bool> finished{false};
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> routes;
};

LoopbackWebServer::LoopbackWebServer() : impl_(std::make_unique<Impl>()) {
  impl_->server.Get(R"(/(.*))", [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(impl->mutex);
    auto it = impl->routes.find(req.path);
    if (it == impl->routes.end()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second, "application/octet-stream");
  });
  int port = impl_->server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return;
  port_ = port;
  // Bound means listening: connections queue until the thread starts accepting them.
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server.listen_after_bind();
    impl->finished = true;
  });
}

LoopbackWebServer::~LoopbackWebServer() {
  if (!impl_->thread.joinable()) return;
  // stop() only reaches a server that has entered its accept loop; before that it would
  // be missed and the thread would serve forever.
  while (!impl_->server.is_running() && !impl_->finished) std::this_thread::yield();
  impl_->server.stop();
  impl_->thread.join();
}

void LoopbackWebServer::serve(std::string path, std::string body) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] = std::move(body);
}

std::string LoopbackWebServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace hw::engine::bundles
