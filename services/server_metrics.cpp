#include "services/server_metrics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/wire.hpp"

namespace hw::services {

void TickTimes::add(double seconds) {
  ++count_;
  sum_ += seconds;
  if (window_.size() < capacity_) window_.push_back(seconds);
  else window_[next_] = seconds;
  next_ = (next_ + 1) % capacity_;
}

double TickTimes::quantile(double q) const {
  if (window_.empty()) return 0;
  std::vector<double> sorted = window_;
  std::sort(sorted.begin(), sorted.end());
  double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size()));
  std::size_t i = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  return sorted[std::min(i, sorted.size() - 1)];
}

std::string code_label(std::int16_t c) {
  namespace code = net::code;
  switch (c) {
    case code::kInvalidOperation: return "invalid_operation";
    case code::kInvalidArgument: return "invalid_argument";
    case code::kServerFull: return "server_full";
    case code::kRoomNotFound: return "room_not_found";
    case code::kNoRandomMatch: return "no_random_match";
    case code::kRoomClosed: return "room_closed";
    case code::kRoomFull: return "room_full";
    case code::kRoomNameTaken: return "room_name_taken";
    case code::kBufferShareFull: return "buffer_share_full";
    case code::kDirectoryUnavailable: return "directory_unavailable";
    case code::kVersionMismatch: return "version_mismatch";
    case code::kAppMismatch: return "app_mismatch";
    case code::kMalformed: return "malformed";
    case code::kRateLimited: return "rate_limited";
    case code::kProtocolViolation: return "protocol_violation";
    case code::kShuttingDown: return "shutting_down";
    case code::kTooSlow: return "too_slow";
    case code::kIdle: return "idle";
    default: return "code_" + std::to_string(c);
  }
}

void ServerMetrics::sample(double now_s, const RoomServerStats& room, const net::TransportStats& transport,
                           const ChatServerStats* chat) {
  if (sampled_ && now_s > last_s_) {
    double dt = now_s - last_s_;
    auto rate = [dt](std::uint64_t now, std::uint64_t before) {
      return now >= before ? static_cast<double>(now - before) / dt : 0.0;
    };
    rates_.messages_in = rate(room.messages_in, room_.messages_in);
    rates_.messages_out = rate(room.relayed_out, room_.relayed_out);
    rates_.bytes_in = rate(transport.bytes_received, transport_.bytes_received);
    rates_.bytes_out = rate(transport.bytes_sent, transport_.bytes_sent);
  }
  sampled_ = true;
  last_s_ = now_s;
  room_ = room;
  transport_ = transport;
  if (chat) chat_ = *chat;
  else chat_.reset();
}

namespace {

void metric(std::string& out, const char* name, const char* type, const char* help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

void value(std::string& out, const std::string& name, double v, const std::string& labels = "") {
  out += name;
  if (!labels.empty()) out += "{" + labels + "}";
  out += ' ';
  out += number(v);
  out += '\n';
}

template <class Map, class Key>
void by_reason(std::string& out, const char* name, const char* help, const Map& m, Key key) {
  metric(out, name, "counter", help);
  if (m.empty()) value(out, name, 0, "reason=\"none\"");
  for (const auto& [k, n] : m) value(out, name, static_cast<double>(n), "reason=\"" + key(k) + "\"");
}

}  // namespace

std::string ServerMetrics::text() const {
  std::string out;
  auto gauge = [&](const char* name, const char* help, double v) {
    metric(out, name, "gauge", help);
    value(out, name, v);
  };
  auto counter = [&](const char* name, const char* help, double v) {
    metric(out, name, "counter", help);
    value(out, name, v);
  };
  gauge("hushwood_peers", "Connected peers of the room service.", static_cast<double>(room_.peers));
  gauge("hushwood_rooms", "Open rooms.", static_cast<double>(room_.rooms));
  gauge("hushwood_players", "Peers in a room.", static_cast<double>(room_.players));
  counter("hushwood_messages_in_total", "Messages received from peers.", static_cast<double>(room_.messages_in));
  counter("hushwood_messages_out_total", "Message copies relayed to peers.", static_cast<double>(room_.relayed_out));
  counter("hushwood_bytes_in_total", "Bytes received, transport headers included.",
          static_cast<double>(transport_.bytes_received));
  counter("hushwood_bytes_out_total", "Bytes sent, transport headers included.",
          static_cast<double>(transport_.bytes_sent));
  gauge("hushwood_messages_in_per_second", "Messages received per second over the last sample.", rates_.messages_in);
  gauge("hushwood_messages_out_per_second", "Message copies relayed per second over the last sample.",
        rates_.messages_out);
  gauge("hushwood_bytes_in_per_second", "Bytes received per second over the last sample.", rates_.bytes_in);
  gauge("hushwood_bytes_out_per_second", "Bytes sent per second over the last sample.", rates_.bytes_out);
  by_reason(out, "hushwood_refusals_total", "Requests refused without dropping the peer, by request kind.",
            room_.refusals_by_kind, [](const std::string& k) { return k; });
  by_reason(out, "hushwood_drops_total", "Peers dropped, by reason.", room_.drops_by_code,
            [](std::int16_t c) { return code_label(c); });
  by_reason(out, "hushwood_request_failures_total", "Create and join requests answered with a failure, by reason.",
            room_.failures_by_code, [](std::int16_t c) { return code_label(c); });
  counter("hushwood_refused_connects_total", "Connection attempts turned away before a slot.",
          static_cast<double>(transport_.refused_connects));
  counter("hushwood_send_failures_total", "Messages the transport would not queue.",
          static_cast<double>(room_.send_failures));
  gauge("hushwood_queued_bytes", "Bytes queued for all peers and not yet taken.",
        static_cast<double>(room_.queued_bytes));
  gauge("hushwood_buffered_bytes", "Bytes of every room's replay buffer.", static_cast<double>(room_.buffered_bytes));
  metric(out, "hushwood_tick_seconds", "summary", "Time the server loop spends handling one tick.");
  for (double q : {0.5, 0.9, 0.99, 1.0})
    value(out, "hushwood_tick_seconds", ticks_.quantile(q), "quantile=\"" + number(q) + "\"");
  value(out, "hushwood_tick_seconds_sum", ticks_.sum());
  value(out, "hushwood_tick_seconds_count", static_cast<double>(ticks_.count()));
  if (chat_) {
    gauge("hushwood_chat_peers", "Connected peers of the chat service.", static_cast<double>(chat_->peers));
    counter("hushwood_chat_published_total", "Chat lines published.", static_cast<double>(chat_->published));
    counter("hushwood_chat_refused_total", "Chat requests refused.", static_cast<double>(chat_->refused));
    counter("hushwood_chat_drops_total", "Chat peers dropped.", static_cast<double>(chat_->dropped_peers));
  }
  out += extra_;
  return out;
}

}  // namespace hw::services
