#include "services/cluster/redis_chat_channels.hpp"

#include <algorithm>
#include <charconv>

namespace hw::services::cluster {

namespace {
// KEYS history, seq; ARGV pubsub channel, sender, name, text, cap.
constexpr const char* kPublish = R"lua(
local seq = redis.call('INCR', KEYS[2])
local m = seq .. ' ' .. #ARGV[2] .. ' ' .. ARGV[2] .. #ARGV[3] .. ' ' .. ARGV[3] .. ARGV[4]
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

bool parse_chat_line(const std::string& channel, const std::string& payload, ChatMessage& out) {
  std::size_t pos = 0;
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
  commands_.command({"EVAL", kPublish, "2", settings_.prefix + "chathist:" + channel,
                     settings_.prefix + "chatseq:" + channel, settings_.prefix + "chat:" + channel, sender, sender_name,
                     text, std::to_string(std::max<std::size_t>(1, settings_.history_per_channel))},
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
  ChatMessage m;
  if (!parse_chat_line(pubsub_channel.substr(prefix.size()), payload, m)) {
    log_.warning(logcat::server_app, "chat: a line in an unknown form on " + pubsub_channel);
    return;
  }
  State& st = state_[m.channel];
  if (st.filling) {
    st.waiting.push_back(std::move(m));
    return;
  }
  if (m.seq <= st.last) return;  // delivered already
  if (st.last == 0 || m.seq == st.last + 1) {
    st.last = m.seq;
    deliver(m);
    return;
  }
  std::string channel = m.channel;
  st.filling = true;
  st.waiting.push_back(std::move(m));
  fill(channel);
}

void RedisChatChannels::fill(const std::string& channel) {
  history(channel, state_[channel].last, [this, channel](bool ok, std::vector<ChatMessage> kept) {
    State& st = state_[channel];
    std::vector<ChatMessage> waiting = std::move(st.waiting);
    st.waiting.clear();
    st.filling = false;
    if (!ok) log_.warning(logcat::server_app, "chat: could not fetch the lines missed on '" + channel + "'");
    for (std::vector<ChatMessage>* list : {&kept, &waiting}) {
      std::sort(list->begin(), list->end(), [](const ChatMessage& a, const ChatMessage& b) { return a.seq < b.seq; });
      for (const ChatMessage& m : *list)
        if (m.seq > st.last) {
          st.last = m.seq;
          deliver(m);
        }
    }
  });
}

void RedisChatChannels::poll(double now_s) {
  lines_.poll(now_s);
  commands_.poll(now_s);
}

}  // namespace hw::services::cluster
