#include "apps/hushwood-server/metrics_endpoint.hpp"

#include <httplib.h>

#include <charconv>

namespace hw::app {

MetricsEndpoint::MetricsEndpoint() : server_(std::make_unique<httplib::Server>()) {}

Expected<std::unique_ptr<MetricsEndpoint>, std::string> MetricsEndpoint::start(const std::string& host, int port) {
  std::unique_ptr<MetricsEndpoint> self(new MetricsEndpoint());
  MetricsEndpoint* me = self.get();
  self->server_->Get("/metrics", [me](const httplib::Request&, httplib::Response& res) {
    std::string text;
    {
      std::lock_guard lock(me->mu_);
      text = me->text_;
    }
    res.set_content(text, "text/plain; version=0.0.4; charset=utf-8");
  });
  self->server_->set_keep_alive_max_count(10);
  self->server_->set_read_timeout(5, 0);
  int bound = port == 0 ? self->server_->bind_to_any_port(host) : (self->server_->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return Unexpected("cannot listen for metrics on " + host + ":" + std::to_string(port));
  self->port_ = bound;
  self->thread_ = std::thread([me] { me->server_->listen_after_bind(); });
  return self;
}

MetricsEndpoint::~MetricsEndpoint() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void MetricsEndpoint::publish(std::string text) {
  std::lock_guard lock(mu_);
  text_ = std::move(text);
}

bool parse_host_port(const std::string& text, std::string& host, int& port) {
  auto colon = text.rfind(':');
  std::string_view digits =
      colon == std::string::npos ? std::string_view(text) : std::string_view(text).substr(colon + 1);
  host = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() && port >= 0 && port <= 65535 &&
         !host.empty();
}

}  // namespace hw::app
