#pragma once
// N room clients against a real server over loopback ENet (127.0.0.1 only), stepped
// together on the steady clock. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "net/recorder.hpp"
#include "net/room_client.hpp"
#include "services/embedded_server.hpp"
#include "support/gather.hpp"

namespace hw::services::testing {

struct Phone {
  net::RoomClient client;
  net::testing::Recorder rec;
  Phone() { client.add_listener(&rec); }
};

class LoopbackRoom : public ::testing::Test {
 protected:
  void SetUp() override { start_server({}); }
  void TearDown() override {
    phones_.clear();
    server_.reset();  // before the log it writes to goes
  }

  void start_server(RoomServerSettings settings, const std::function<void(EmbeddedServerSettings&)>& more = {}) {
    server_.reset();
    EmbeddedServerSettings s;
    s.room = settings;
    if (more) more(s);
    s.log_sink = [this](const LogLine& l) {
      std::lock_guard lock(log_mu_);
      server_log_.push_back(std::string(l.text));
    };
    auto started = EmbeddedServer::start(s);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
  }

  double now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count(); }

  // Each phone sends from its own 127.x.y.z address, so the server's per-address limits see
  // the separate players they stand for.
  net::ClientSettings client_settings(const std::string& nick) {
    net::ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string(server_->port());
    cs.nickname = nick;
    int n = next_address_++;
    cs.bind_address = "127.60." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
    return cs;
  }

  // A phone connecting from `bind_address` (127.x.y.z), not waited for.
  Phone& phone_from(const std::string& nick, const std::string& bind_address) {
    phones_.push_back(std::make_unique<Phone>());
    Phone& p = *phones_.back();
    auto cs = client_settings(nick);
    cs.bind_address = bind_address;
    EXPECT_TRUE(p.client.connect(cs));
    return p;
  }

  // A connected phone (welcome received).
  Phone& phone(const std::string& nick) {
    phones_.push_back(std::make_unique<Phone>());
    Phone& p = *phones_.back();
    p.client.set_automatic_scene_sync(true);
    EXPECT_TRUE(p.client.connect(client_settings(nick)));
    EXPECT_TRUE(run_until([&] { return p.client.state() == net::ClientState::ConnectedToMaster; }))
        << nick << " did not connect";
    return p;
  }

  void step() {
    double t = now();
    for (auto& p : phones_) p->client.service(t);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

  // Generous bound: only a failing test waits it out, and a loaded CI machine is slow.
  bool run_until(const std::function<bool()>& done, double timeout_s = 8.0) {
    double end = now() + timeout_s;
    while (now() < end) {
      step();
      if (done()) return true;
    }
    return false;
  }
  // Runs for a while so that anything that would arrive has arrived.
  void settle(double seconds = 0.15) {
    run_until([] { return false; }, seconds);
  }

  Phone& in_room(const std::string& nick, const std::string& room, bool create = false, net::RoomOptions o = {}) {
    Phone& p = phone(nick);
    auto step_until = [this](const std::function<bool()>& done) { return run_until(done); };
    EXPECT_TRUE(test::gather_in_room({&p.client}, room, step_until, o, create)) << nick;
    return p;
  }

  bool server_logged(const std::string& needle) {
    std::lock_guard lock(log_mu_);
    for (const auto& l : server_log_)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }

  std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
  std::unique_ptr<EmbeddedServer> server_;
  std::vector<std::unique_ptr<Phone>> phones_;
  int next_address_ = 0;
  std::mutex log_mu_;
  std::vector<std::string> server_log_;
};

}  // namespace hw::services::testing
