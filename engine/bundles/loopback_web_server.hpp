#pragma once
// LoopbackWebServer: the headless side of web requests. A small web server on 127.0.0.1
// (a free port, chosen when it is made) that answers GETs from a table of paths, on a
// thread of its own. Tests and headless runs put content in it and fetch it with the
// same WebRequest the windowed client uses, so nothing leaves the machine.
//
// The port is bound and listening once the constructor returns: a request made right
// after it is answered. Unknown paths answer 404.
#include <memory>
#include <string>
#include <string_view>

namespace hw::engine::bundles {

class LoopbackWebServer {
 public:
  LoopbackWebServer();
  ~LoopbackWebServer();
  LoopbackWebServer(const LoopbackWebServer&) = delete;
  LoopbackWebServer& operator=(const LoopbackWebServer&) = delete;

  // Answers GET `path` ("/assetbundles/testbundle") with `body`; safe while serving.
  void serve(std::string path, std::string body);
  // Zero when no port could be bound (then every request to it fails to connect).
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path.
  std::string url(std::string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace hw::engine::bundles
