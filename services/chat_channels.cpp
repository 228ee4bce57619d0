#include "services/chat_channels.hpp"

namespace hw::services {

void InMemoryChatChannels::subscribe(const std::string& channel, const std::string& user) {
  std::lock_guard lock(mu_);
  channels_[channel].users.insert(user);
}

void InMemoryChatChannels::unsubscribe(const std::string& channel, const std::string& user) {
  std::lock_guard lock(mu_);
  auto it = channels_.find(channel);
  if (it != channels_.end()) it->second.users.erase(user);
}

std::vector<std::string> InMemoryChatChannels::subscribers(const std::string& channel) const {
  std::lock_guard lock(mu_);
  auto it = channels_.find(channel);
  if (it == channels_.end()) return {};
  return {it->second.users.begin(), it->second.users.end()};
}

ChatMessage InMemoryChatChannels::publish(const std::string& channel, const std::string& sender,
                                          const std::string& text, const std::string& sender_name) {
  std::lock_guard lock(mu_);
  Channel& c = channels_[channel];
  ChatMessage m{channel, sender, text, sender_name, c.next_seq++};
  c.recent.push_back(m);
  while (c.recent.size() > cap_) c.recent.pop_front();
  return m;
}

std::vector<ChatMessage> InMemoryChatChannels::history(const std::string& channel, std::uint64_t after_seq) const {
  std::lock_guard lock(mu_);
  std::vector<ChatMessage> out;
  auto it = channels_.find(channel);
  if (it == channels_.end()) return out;
  for (const ChatMessage& m : it->second.recent)
    if (m.seq > after_seq) out.push_back(m);
  return out;
}

}  // namespace hw::services
