#pragma once
// An in-process transport: a hub that one server endpoint and any number of client
// endpoints share. It runs the real server and client code with no sockets, for tests
// and benchmarks. Delivery is reliable and in order on every channel (a test that needs a
// bad line uses the link simulator in front of ENet).
//
// The hub is thread-safe: the server endpoint may be serviced on one thread while clients
// are serviced on others. Each endpoint itself belongs to one thread.
#include <memory>

#include "net/transport.hpp"

namespace hw::net {

class InProcHub {
 public:
  InProcHub();
  ~InProcHub();
  InProcHub(const InProcHub&) = delete;
  InProcHub& operator=(const InProcHub&) = delete;

  // The one server endpoint; a second call returns nullptr.
  std::unique_ptr<ServerTransport> server();
  // A new client; `address` is what the server sees as the peer's address.
  std::unique_ptr<ClientTransport> client(std::string address = "inproc");

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace hw::net
