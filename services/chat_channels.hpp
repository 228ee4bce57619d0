#pragma once
// Chat channels: named channels with subscribers and a bounded history of recent
// messages. The chat server (services/chat_server.hpp) sits on this interface; the
// in-memory implementation serves one process, services/cluster/redis_chat_channels.hpp
// fans the channels out over Redis so that every node's subscribers get every line.
//
// Subscribers are this server's own users. A published line is stored with the next id of
// its channel and handed to the delivery function of every server sharing the store (this
// one included), once each, in the channel's order; the in-memory one does so at once,
// inside publish(). History answers come through a callback too (at once, in memory).
// Callbacks run on the thread that calls poll().
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace hw::services {

struct ChatMessage {
  std::string channel;
  std::string sender;  // user id, stamped by the server
  std::string text;
  std::string sender_name;  // as shown when it was sent
  std::uint64_t seq = 0;    // per channel, from 1
};

class ChatChannels {
 public:
  using Deliver = std::function<void(const ChatMessage&)>;
  using HistoryDone = std::function<void(bool ok, std::vector<ChatMessage>)>;

  virtual ~ChatChannels() = default;
  virtual void subscribe(const std::string& channel, const std::string& user) = 0;
  virtual void unsubscribe(const std::string& channel, const std::string& user) = 0;
  virtual std::vector<std::string> subscribers(const std::string& channel) const = 0;
  // Appends to the channel's history (oldest dropped past the cap) and delivers it. False
  // when the store cannot be reached: the line went nowhere.
  virtual bool publish(const std::string& channel, const std::string& sender, const std::string& text,
                       const std::string& sender_name = {}) = 0;
  // Messages with seq > after_seq, oldest first.
  virtual void history(const std::string& channel, std::uint64_t after_seq, HistoryDone done) = 0;
  void set_delivery(Deliver d) { deliver_ = std::move(d); }
  virtual void poll(double now_s) { (void)now_s; }

 protected:
  void deliver(const ChatMessage& m) {
    if (deliver_) deliver_(m);
  }

 private:
  Deliver deliver_;
};

// Local subscriber sets, shared by both implementations.
class LocalSubscribers {
 public:
  void add(const std::string& channel, const std::string& user);
  void remove(const std::string& channel, const std::string& user);
  std::vector<std::string> of(const std::string& channel) const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::set<std::string>> users_;
};

class InMemoryChatChannels final : public ChatChannels {
 public:
  explicit InMemoryChatChannels(std::size_t history_per_channel = 100) : cap_(history_per_channel) {}
  void subscribe(const std::string& channel, const std::string& user) override { subs_.add(channel, user); }
  void unsubscribe(const std::string& channel, const std::string& user) override { subs_.remove(channel, user); }
  std::vector<std::string> subscribers(const std::string& channel) const override { return subs_.of(channel); }
  bool publish(const std::string& channel, const std::string& sender, const std::string& text,
               const std::string& sender_name = {}) override;
  void history(const std::string& channel, std::uint64_t after_seq, HistoryDone done) override;

 private:
  struct Channel {
    std::deque<ChatMessage> recent;
    std::uint64_t next_seq = 1;
  };
  LocalSubscribers subs_;
  mutable std::mutex mu_;
  std::unordered_map<std::string, Channel> channels_;
  std::size_t cap_;
};

}  // namespace hw::services
