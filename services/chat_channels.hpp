#pragma once
// Chat channels: named channels with subscribers and a bounded history of recent
// messages. The chat server (services/chat_server.hpp) sits on this interface; like the room
// directory it has an in-memory implementation now and may be backed by a shared store
// later, so nothing above it may assume one process. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <deque>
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
  virtual ~ChatChannels() = default;
  virtual void subscribe(const std::string& channel, const std::string& user) = 0;
  virtual void unsubscribe(const std::string& channel, const std::string& user) = 0;
  virtual std::vector<std::string> subscribers(const std::string& channel) const = 0;
  // Appends to the channel's history (oldest dropped past the cap); returns the stored message.
  virtual ChatMessage publish(const std::string& channel, const std::string& sender, const std::string& text,
                              const std::string& sender_name = {}) = 0;
  // Messages with seq > after_seq, oldest first.
  virtual std::vector<ChatMessage> history(const std::string& channel, std::uint64_t after_seq) const = 0;
};

class InMemoryChatChannels final : public ChatChannels {
 public:
  explicit InMemoryChatChannels(std::size_t history_per_channel = 100) : cap_(history_per_channel) {}
  void subscribe(const std::string& channel, const std::string& user) override;
  void unsubscribe(const std::string& channel, const std::string& user) override;
  std::vector<std::string> subscribers(const std::string& channel) const override;
  ChatMessage publish(const std::string& channel, const std::string& sender, const std::string& text,
                      const std::string& sender_name = {}) override;
  std::vector<ChatMessage> history(const std::string& channel, std::uint64_t after_seq) const override;

 private:
  struct Channel {
    std::set<std::string> users;
    std::deque<ChatMessage> recent;
    std::uint64_t next_seq = 1;
  };
  mutable std::mutex mu_;
  std::unordered_map<std::string, Channel> channels_;
  std::size_t cap_;
};

}  // namespace hw::services
