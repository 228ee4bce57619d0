#include "support/room.hpp"

#include "support/gather.hpp"

namespace hw::test {

RoomFixture::RoomFixture(float frame_time_s, services::RoomServerSettings server_settings) : frame_time_(frame_time_s) {
  server_transport_ = hub_.server();
  server_ = std::make_unique<services::RoomServer>(*server_transport_, directory_, std::move(server_settings));
}

RoomFixture::~RoomFixture() {
  phones_.clear();
  server_.reset();
}

Phone& RoomFixture::add_idle_phone(const std::string& name) {
  PhoneOptions o;
  o.name = name;
  o.frame_time_s = frame_time_;
  // Held by pointer, so references handed out earlier survive the vector growing.
  phones_.push_back(std::make_unique<Phone>(o));
  return *phones_.back();
}

void RoomFixture::connect(Phone& phone, const std::string& nickname) {
  net::ClientSettings cs;
  cs.nickname = nickname;
  cs.address = "inproc";
  client(phone).set_automatic_scene_sync(true);
  client(phone).connect_with(hub_.client(nickname), cs);
  run_until([&] { return client(phone).state() == net::ClientState::ConnectedToMaster; });
}

Phone& RoomFixture::add_phone(const std::string& nickname) {
  Phone& p = add_idle_phone(nickname);
  connect(p, nickname);
  return p;
}

void RoomFixture::frame() {
  for (auto& p : phones_) p->frame();
  now_ += frame_time_;
  server_->tick(now_, 0);
}

void RoomFixture::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

void RoomFixture::run(double seconds) {
  // Whole frames only: at 1/60 s, run(0.04) takes three. The small slack keeps rounding from
  // adding one more.
  double end = now_ + seconds - 1e-9;
  while (now_ < end) frame();
}

bool RoomFixture::run_until(const std::function<bool()>& done, double max_seconds) {
  double end = now_ + max_seconds;
  while (now_ < end) {
    if (done()) return true;
    frame();
  }
  // The last frame may have met the condition just as time ran out.
  return done();
}

bool RoomFixture::gather(std::initializer_list<Phone*> phones, const std::string& room,
                         const net::RoomOptions& options) {
  std::vector<net::RoomClient*> clients;
  for (Phone* p : phones) clients.push_back(&client(*p));
  return gather_in_room(
      clients, room, [this](const std::function<bool()>& done) { return run_until(done); }, options);
}

}  // namespace hw::test
