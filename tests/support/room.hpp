#pragma once
// A room fixture: N headless phones and one room server, stepped together. The server
// runs in-process (no sockets) on the same thread, so every run is exact and repeatable;
// the loopback ENet tests in tests/services cover the real transport.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/network_system.hpp"
#include "net/inproc_transport.hpp"
#include "services/room_directory.hpp"
#include "services/room_server.hpp"
#include "support/phone.hpp"

namespace hw::test {

// The in-memory directory with an outage a test can switch on: what a cluster node's
// players see when its shared directory goes away.
class SwitchableDirectory final : public services::RoomDirectory {
 public:
  void set_available(bool up) { up_ = up; }
  void claim(const services::DirectoryEntry& e, Done done) override { inner_.claim(e, std::move(done)); }
  void update(const services::DirectoryEntry& e) override { inner_.update(e); }
  void release(const std::string& name, const std::string& server) override { inner_.release(name, server); }
  void find(const std::string& name, FindDone done) override { inner_.find(name, std::move(done)); }
  void claim_place(const std::string& server, PlaceDone done) override { inner_.claim_place(server, std::move(done)); }
  void take_place(const std::string& name, const std::string& server, const std::string& ticket, Done done) override {
    inner_.take_place(name, server, ticket, std::move(done));
  }
  std::vector<services::DirectoryEntry> listing() const override { return inner_.listing(); }
  bool available() const override { return up_; }

 private:
  services::InMemoryRoomDirectory inner_;
  bool up_ = true;
};

class RoomFixture {
 public:
  explicit RoomFixture(float frame_time_s = 1.0f / 60.0f, services::RoomServerSettings server_settings = {});
  ~RoomFixture();

  // A new phone whose network client is connected (welcome received) under `nickname`.
  Phone& add_phone(const std::string& nickname);
  // A phone whose client is not connected yet (connect it with connect()).
  Phone& add_idle_phone(const std::string& name);
  void connect(Phone& phone, const std::string& nickname);
  engine::NetworkSystem& net(Phone& phone) { return engine::NetworkSystem::of(phone.world()); }
  net::RoomClient& client(Phone& phone) { return net(phone).client(); }

  // One frame on every phone, then one server tick.
  void frame();
  void frames(int n);
  void run(double seconds);
  // Frames until `done` holds; false after `max_seconds` of stepped time.
  bool run_until(const std::function<bool()>& done, double max_seconds = 5.0);
  // The first phone creates `room`, the others join it in turn (support/gather.hpp);
  // false, with the failure reported, when one does not get in.
  bool gather(std::initializer_list<Phone*> phones, const std::string& room, const net::RoomOptions& options = {});

  std::vector<std::unique_ptr<Phone>>& phones() { return phones_; }
  // For clients that connect on their own (a game component choosing its settings).
  net::InProcHub& hub() { return hub_; }
  // The server's directory goes away (false) or comes back; its lobby members hear so.
  void set_directory_available(bool up) { directory_.set_available(up); }

 private:
  float frame_time_;
  double now_ = 0;
  net::InProcHub hub_;
  std::unique_ptr<net::ServerTransport> server_transport_;
  SwitchableDirectory directory_;
  std::unique_ptr<services::RoomServer> server_;
  std::vector<std::unique_ptr<Phone>> phones_;
};

}  // namespace hw::test
