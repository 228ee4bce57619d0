#include "services/cluster/redis_chat_channels.hpp"

#include <algorithm>
#include <charconv>
#include <random>

namespace hw::services::cluster {

namespace {
// KEYS history, seq, epoch; ARGV pubsub channel, sender, name, text, cap, an epoch to set
// if the store has none. The epoch marks a store's life: an empty restarted Redis gets a
// new one, so the nodes know its ids start again.
constexpr const char* kPublish = R"lua(
redis.call('SET', KEYS[3], ARGV[6], 'NX')
local epoch = redis.call('GET', KEYS[3])
local seq = redis.call('INCR', KEYS[2])
local m = epoch .. ' ' .. seq .. ' ' .. #ARGV[2] .. ' ' .. ARGV[2] .. #ARGV[3] .. ' ' .. ARGV[3] .. ARGV[4]
redis.call('RPUSH', KEYS[1], m)
redis.call('LTRIM', KEYS[1], -tonumber(ARGV[5]), -1)
redis.call('PUBLISH', ARGV[1], m)
return seq
)lua";

bool read_number(const std::string& s, std::size_t& pos, std::uint64_t& v) {
  auto [p, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), v);
  if (ec != std::errc() || p == s.data() + pos || p == s.data() + s.size() || *p != ' ') return false;
  pos = static_cast<std::size_t>(p - s.data()) + 1;
  return true;
}
bool read_sized(const std::string& s, std::size_t& pos, std::string& out) {
  std::uint64_t n = 0;
  if (!read_number(s, pos, n) || n > s.size() - pos) return false;
  out = s.substr(pos, n);
  pos += n;
  return true;
}
}  // namespace

bool parse_chat_line(const std::string& channel, const std::string& payload, ChatMessage& out, std::string* epoch) {
  std::size_t pos = payload.find(' ');
  if (pos == std::string::npos || pos == 0) return false;
  if (epoch) *epoch = payload.substr(0, pos);
  ++pos;
  out.channel = channel;
  if (!read_number(payload, pos, out.seq) || !read_sized(payload, pos, out.sender) ||
      !read_sized(payload, pos, out.sender_name))
    return false;
  out.text = payload.substr(pos);
  return out.seq > 0;
}

RedisChatChannels::RedisChatChannels(RedisChatSettings settings, Logger log)
    : settings_(std::move(settings)),
      log_(log),
      commands_(settings_.link, "chat", log),
      lines_(settings_.link, "chat lines", log) {
  std::random_device rd;
  rng_.seed((std::uint64_t{rd()} << 32) | rd());
  lines_.psubscribe(settings_.prefix + "chat:*",
                    [this](const std::string& channel, const std::string& payload) { on_line(channel, payload); });
  // Lines published while the subscriber link was away come from the history.
  lines_.set_on_up([this] {
    for (auto& [channel, st] : state_)
      if (st.last > 0 && !st.filling) {
        st.filling = true;
        fill(channel);
      }
  });
}

bool RedisChatChannels::publish(const std::string& channel, const std::string& sender, const std::string& text,
                                const std::string& sender_name) {
  if (!commands_.up() || !lines_.up()) return false;
  commands_.command(
      {"EVAL", kPublish, "3", settings_.prefix + "chathist:" + channel, settings_.prefix + "chatseq:" + channel,
       settings_.prefix + "chatepoch", settings_.prefix + "chat:" + channel, sender, sender_name, text,
       std::to_string(std::max<std::size_t>(1, settings_.history_per_channel)),
       std::to_string(rng_())},  // a fresh one each time: only a store without one keeps it
      [this](const RedisReply* r) {
        if (r && r->is_error()) log_.warning(logcat::server_app, "chat: publish failed: " + r->str);
      });
  return true;
}

void RedisChatChannels::history(const std::string& channel, std::uint64_t after_seq, HistoryDone done) {
  commands_.command({"LRANGE", settings_.prefix + "chathist:" + channel, "0", "-1"},
                    [channel, after_seq, done](const RedisReply* r) {
                      std::vector<ChatMessage> out;
                      if (!r || r->kind != RedisReply::Kind::Array) return done(false, std::move(out));
                      for (const RedisReply& e : r->elements) {
                        ChatMessage m;
                        if (parse_chat_line(channel, e.str, m) && m.seq > after_seq) out.push_back(std::move(m));
                      }
                      done(true, std::move(out));
                    });
}

void RedisChatChannels::on_line(const std::string& pubsub_channel, const std::string& payload) {
  std::string prefix = settings_.prefix + "chat:";
  if (pubsub_channel.compare(0, prefix.size(), prefix) != 0) return;
  Line l;
  if (!parse_chat_line(pubsub_channel.substr(prefix.size()), payload, l.m, &l.epoch)) {
    log_.warning(logcat::server_app, "chat: a line in an unknown form on " + pubsub_channel);
    return;
  }
  State& st = state_[l.m.channel];
  if (!st.filling && (st.epoch.empty() || st.epoch == l.epoch) && (st.last == 0 || l.m.seq == st.last + 1)) {
    st.epoch = l.epoch;
    st.last = l.m.seq;
    deliver(l.m);
    return;
  }
  // A gap, an id gone back or a new store: the history tells what this node missed.
  std::string channel = l.m.channel;
  st.waiting.push_back(std::move(l));
  if (!st.filling) {
    st.filling = true;
    fill(channel);
  }
}

void RedisChatChannels::fill(const std::string& channel) {
  commands_.command({"LRANGE", settings_.prefix + "chathist:" + channel, "0", "-1"}, [this,
                                                                                      channel](const RedisReply* r) {
    State& st = state_[channel];
    std::vector<Line> lines;
    if (r && r->kind == RedisReply::Kind::Array) {
      for (const RedisReply& e : r->elements) {
        Line l;
        if (parse_chat_line(channel, e.str, l.m, &l.epoch)) lines.push_back(std::move(l));
      }
    } else {
      log_.warning(logcat::server_app, "chat: could not fetch the lines missed on '" + channel + "'");
    }
    std::vector<Line> waiting = std::move(st.waiting);
    st.waiting.clear();
    st.filling = false;
    std::stable_sort(waiting.begin(), waiting.end(), [](const Line& a, const Line& b) { return a.m.seq < b.m.seq; });
    lines.insert(lines.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
    for (const Line& l : lines) {
      if (l.epoch != st.epoch) {
        if (!st.epoch.empty())
          log_.info(logcat::server_app, "chat: channel '" + channel + "' starts again (the store was reset)");
        st.epoch = l.epoch;
        st.last = 0;
      }
      if (l.m.seq > st.last) {
        st.last = l.m.seq;
        deliver(l.m);
      }
    }
  });
}

void RedisChatChannels::poll(double now_s) {
  lines_.poll(now_s);
  commands_.poll(now_s);
}

}  // namespace hw::services::cluster
