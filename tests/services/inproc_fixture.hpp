#pragma once
// The room server on the in-process transport, on simulated time: clients and raw peers
// from chosen addresses, stepped together 10 ms at a time.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "net/inproc_transport.hpp"
#include "net/recorder.hpp"
#include "net/room_client.hpp"
#include "raw_peer.hpp"
#include "services/room_server.hpp"
#include "support/gather.hpp"

namespace hw::services::testing {

using namespace hw::net;

class InProcRoom : public ::testing::Test {
 protected:
  void start(RoomServerSettings s = {}) {
    transport_ = hub_.server();
    server_ = std::make_unique<RoomServer>(
        *transport_, directory_, s, Logger([this](const LogLine& l) { log_.emplace_back(l.text); }, LogLevel::Debug));
  }
  // Tests that need other settings call start() first; otherwise the defaults start on demand.
  void ensure_started() {
    if (!server_) start();
  }

  struct Client {
    RoomClient client;
    net::testing::Recorder rec;
  };
  Client& client(const std::string& nick, std::string address = {}, bool bot = false) {
    ensure_started();
    clients_.push_back(std::make_unique<Client>());
    Client& c = *clients_.back();
    c.client.add_listener(&c.rec);
    ClientSettings cs;
    cs.nickname = nick;
    cs.bot = bot;
    if (address.empty()) address = "10.0.0." + std::to_string(clients_.size());
    EXPECT_TRUE(c.client.connect_with(hub_.client(address), cs));
    run(0.05);
    EXPECT_EQ(c.client.state(), ClientState::ConnectedToMaster);
    return c;
  }
  RawPeer& raw(const std::string& address) {
    ensure_started();
    raws_.push_back(std::make_unique<RawPeer>(hub_.client(address)));
    run(0.01);
    return *raws_.back();
  }
  // Steps server and clients on simulated time, 10 ms a step.
  void run(double seconds) {
    for (double end = t_ + seconds; t_ < end; t_ += 0.01) {
      server_->tick(t_);
      for (auto& c : clients_) c->client.service(t_);
      for (auto& r : raws_) r->service();
    }
  }
  // Steps until `done` holds, at most `max_seconds` of simulated time.
  bool run_until(const std::function<bool()>& done, double max_seconds = 1.0) {
    for (double end = t_ + max_seconds; t_ < end; run(0.01))
      if (done()) return true;
    return done();
  }
  // The first client creates `room`, the others join it (support/gather.hpp).
  bool gather(std::initializer_list<Client*> clients, const std::string& room, const RoomOptions& options = {}) {
    std::vector<RoomClient*> cs;
    for (Client* c : clients) cs.push_back(&c->client);
    return test::gather_in_room(
        cs, room, [this](const std::function<bool()>& done) { return run_until(done); }, options);
  }
  bool logged(const std::string& needle) const { return logged_lines(needle) > 0; }
  int logged_lines(const std::string& needle) const {
    int n = 0;
    for (const auto& l : log_) n += l.find(needle) != std::string::npos;
    return n;
  }

  InProcHub hub_;
  std::unique_ptr<ServerTransport> transport_;
  InMemoryRoomDirectory directory_;
  std::unique_ptr<RoomServer> server_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::vector<std::unique_ptr<RawPeer>> raws_;
  std::vector<std::string> log_;
  double t_ = 0;
};

}  // namespace hw::services::testing
