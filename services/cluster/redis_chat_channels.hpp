#pragma once
// Chat channels across the cluster, on Redis. A publish is one Lua script: the channel's
// next id (INCR), the line appended to the channel's history list (trimmed to the cap) and
// PUBLISHed to `chat:<channel>`, all in one step, so the ids, the history and the order
// every subscriber sees agree. Each node holds one subscriber link (PSUBSCRIBE chat:*)
// and hands every line to its chat server, which sends it to that node's own subscribers.
//
// Exactly once, in order: a node delivers a channel's lines by id. A line whose id skips
// one (the subscriber link dropped and came back) holds the later lines while the history
// fills the gap from Redis; an id already delivered is not delivered again. Each line also
// carries the store's epoch (set once per Redis life): a new one (Redis restarted without
// its data, its ids from 1 again) starts the channel again from the new history. Both links are
// polled from the node's loop (redis_link.hpp), like the room directory's.
#include <map>
#include <random>

#include "services/chat_channels.hpp"
#include "services/cluster/redis_link.hpp"

namespace hw::services::cluster {

struct RedisChatSettings {
  RedisLinkSettings link;
  std::string prefix = "hw:";
  std::size_t history_per_channel = 100;
};

class RedisChatChannels final : public ChatChannels {
 public:
  RedisChatChannels(RedisChatSettings settings, Logger log);
  void subscribe(const std::string& channel, const std::string& user) override { subs_.add(channel, user); }
  void unsubscribe(const std::string& channel, const std::string& user) override { subs_.remove(channel, user); }
  std::vector<std::string> subscribers(const std::string& channel) const override { return subs_.of(channel); }
  bool publish(const std::string& channel, const std::string& sender, const std::string& text,
               const std::string& sender_name = {}) override;
  void history(const std::string& channel, std::uint64_t after_seq, HistoryDone done) override;
  void poll(double now_s) override;
  bool available() const { return commands_.up() && lines_.up(); }
  RedisLink& commands() { return commands_; }
  RedisLink& lines() { return lines_; }

 private:
  struct Line {
    std::string epoch;
    ChatMessage m;
  };
  struct State {
    std::string epoch;       // the store's life the ids below count in
    std::uint64_t last = 0;  // newest id delivered here
    bool filling = false;
    std::vector<Line> waiting;
  };
  void on_line(const std::string& pubsub_channel, const std::string& payload);
  void fill(const std::string& channel);

  RedisChatSettings settings_;
  Logger log_;
  RedisLink commands_;
  RedisLink lines_;
  LocalSubscribers subs_;
  std::map<std::string, State> state_;
  std::mt19937_64 rng_;  // epochs offered to a store that has none
};

// The stored form of a line: "<epoch> <id> <sender bytes> <sender><name bytes> <name><text>".
bool parse_chat_line(const std::string& channel, const std::string& payload, ChatMessage& out,
                     std::string* epoch = nullptr);

}  // namespace hw::services::cluster
