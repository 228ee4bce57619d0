#include "services/lan_responder.hpp"

#include <unistd.h>

#include <algorithm>

namespace hw::services {

LanResponder::LanResponder(LanResponderSettings settings) : settings_(std::move(settings)) {
  if (settings_.name.empty()) {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) settings_.name = host;
    if (settings_.name.empty()) settings_.name = "Hushwood";
  }
  // A host name that is not plain printable text would make every answer undecodable.
  std::erase_if(settings_.name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (settings_.name.size() > net::kLanMaxName) settings_.name.resize(net::kLanMaxName);
}

Expected<void, std::string> LanResponder::open() {
  total_ = TokenBucket(settings_.answers_per_s, settings_.answers_per_s, 0);
  return socket_.open(settings_.bind_address, settings_.port, /*broadcast=*/false);
}

void LanResponder::poll(double now_s, const std::function<LanStatus()>& status) {
  if (now_s >= next_sweep_s_) {
    next_sweep_s_ = now_s + 10;
    std::erase_if(by_address_, [&](const auto& kv) { return kv.second.full(now_s); });
  }
  // A bounded number of datagrams a call, so a flood cannot hold the server's loop.
  for (int i = 0; i < 256; ++i) {
    auto d = socket_.receive();
    if (!d) break;
    auto req = net::decode_lan_request(d->bytes);
    if (!req) {
      ++stats_.ignored_malformed;
      continue;
    }
    if (req->app_id != settings_.app_id) {
      ++stats_.ignored_other_app;
      continue;
    }
    auto [it, fresh] =
        by_address_.try_emplace(d->host, settings_.answers_per_address_s, 2 * settings_.answers_per_address_s, now_s);
    if (!it->second.take(now_s) || !total_.take(now_s)) {
      ++stats_.ignored_rate;
      continue;
    }
    LanStatus s = status ? status() : LanStatus{};
    net::LanAnswer a;
    a.nonce = req->nonce;
    a.room_port = settings_.room_port;
    a.rooms = static_cast<std::uint16_t>(std::min<std::size_t>(s.rooms, 65535));
    a.players = static_cast<std::uint16_t>(std::min<std::size_t>(s.players, 65535));
    a.name = settings_.name;
    if (socket_.send_to(d->host, d->port, net::encode_lan_answer(a))) ++stats_.answered;
  }
}

}  // namespace hw::services
