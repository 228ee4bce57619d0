#pragma once
// WebRequest: one HTTP GET on libcurl's multi interface, driven from the main thread.
// poll() advances the transfer without blocking and says when it is over, so a routine
// waits for it like for any other operation and no thread ever touches the world:
//
//   auto request = bundles::WebRequest::get(url);
//   WebRequest* pending = request.get();
//   co_await wait_until([pending] { return pending->poll(); });
//
// The body is capped (max_bytes) and the whole request has a deadline; anything but a
// 2xx answer is an error. Only http and https addresses are fetched. Headless worlds and
// tests fetch from a LoopbackWebServer (loopback_web_server.hpp) through this same class.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/async_operation.hpp"

namespace hw::engine::bundles {

struct WebRequestSettings {
  std::size_t max_bytes = 4 * 1024 * 1024;
  long timeout_ms = 10000;
  long connect_timeout_ms = 3000;
};

class WebRequest : public AsyncOperation {
 public:
  static std::shared_ptr<WebRequest> get(const std::string& url, WebRequestSettings settings = {});
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Advances the transfer; true once it is over (then is_done() holds).
  bool poll();
  const std::string& body() const { return body_; }
  long status() const { return status_; }
  const std::string& url() const { return url_; }

 private:
  WebRequest() = default;
  static std::size_t on_data(char* data, std::size_t size, std::size_t n, void* self);
  void fail(std::string why);

  std::string url_;
  WebRequestSettings settings_;
  void* multi_ = nullptr;
  void* easy_ = nullptr;
  std::string body_;
  long status_ = 0;
  bool too_big_ = false;
  bool curl_inited_ = false;
};

}  // namespace hw::engine::bundles
