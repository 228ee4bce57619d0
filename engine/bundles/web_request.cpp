#include "engine/bundles/web_request.hpp"

#include <curl/curl.h>

namespace hw::engine::bundles {

namespace {
bool has_web_scheme(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

std::shared_ptr<WebRequest> WebRequest::get(const std::string& url, WebRequestSettings settings) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = url;
  r->settings_ = settings;
  if (!has_web_scheme(url)) {
    r->fail("only http and https addresses are fetched");
    return r;
  }
  // Reference-counted by libcurl (and thread-safe since 7.84): each request holds one.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    r->fail("could not start a web request");
    return r;
  }
  r->curl_inited_ = true;
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    r->fail("could not start a web request");
    return r;
  }
  r->easy_ = easy;
  r->multi_ = multi;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings.timeout_ms);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::on_data);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
  curl_multi_add_handle(multi, easy);
  return r;
}

WebRequest::~WebRequest() {
  if (multi_ && easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  if (curl_inited_) curl_global_cleanup();
}

std::size_t WebRequest::on_data(char* data, std::size_t size, std::size_t n, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  std::size_t bytes = size * n;
  if (r->body_.size() + bytes > r->settings_.max_bytes) {
    r->too_big_ = true;
    return 0;  // makes libcurl stop with a write error
  }
  r->body_.append(data, bytes);
  return bytes;
}

void WebRequest::fail(std::string why) {
  body_.clear();
  finish(std::move(why));
}

bool WebRequest::poll() {
  if (is_done()) return true;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURLcode code = msg->data.result;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status_);
    if (too_big_) {
      fail("the answer is larger than " + std::to_string(settings_.max_bytes) + " bytes");
    } else if (code != CURLE_OK) {
      fail(curl_easy_strerror(code));
    } else if (status_ < 200 || status_ > 299) {
      fail("the server answered " + std::to_string(status_));
    } else {
      finish();
    }
    return true;
  }
  return false;
}

}  // namespace hw::engine::bundles
