#include "services/chat_channels.hpp"

namespace hw::services {

void LocalSubscribers::add(const std::string& channel, const std::string& user) {
  std::lock_guard lock(mu_);
  users_[channel].insert(user);
}

void LocalSubscribers::remove(const std::string& channel, const std::string& user) {
  std::lock_guard lock(mu_);
  auto it = users_.find(channel);
  if (it == users_.end()) return;
  it->second.erase(user);
  if (it->second.empty()) users_.erase(it);
}

std::vector<std::string> LocalSubscribers::of(const std::string& channel) const {
  std::lock_guard lock(mu_);
  auto it = users_.find(channel);
  if (it == users_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

bool InMemoryChatChannels::publish(const std::string& channel, const std::string& sender, const std::string& text,
                                   const std::string& sender_name) {
  ChatMessage m;
  {
    std::lock_guard lock(mu_);
    Channel& c = channels_[channel];
    m = ChatMessage{channel, sender, text, sender_name, c.next_seq++};
    c.recent.push_back(m);
    while (c.recent.size() > cap_) c.recent.pop_front();
  }
  deliver(m);
  return true;
}

void InMemoryChatChannels::history(const std::string& channel, std::uint64_t after_seq, HistoryDone done) {
  std::vector<ChatMessage> out;
  {
    std::lock_guard lock(mu_);
    auto it = channels_.find(channel);
    if (it != channels_.end())
      for (const ChatMessage& m : it->second.recent)
        if (m.seq > after_seq) out.push_back(m);
  }
  done(true, std::move(out));
}

}  // namespace hw::services
