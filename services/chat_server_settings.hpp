#pragma once
// Every limit of the chat server, with units. hushwood-server's --chat-* flags override
// some; docs/chat.md repeats the defaults for operators.
#include <cstddef>
#include <string>
#include <vector>

namespace hw::services {

struct ChatServerSettings {
  std::string app_id = "hushwood";   // a hello with another application id is refused
  std::string app_version;           // empty: any version; else a hello must match it
  std::vector<std::string> regions;  // chat regions served; empty: any

  std::size_t history_per_channel = 100;  // messages kept for replay on subscribe
  std::size_t max_text_bytes = 256;       // one published or private line
  std::size_t max_channel_bytes = 64;
  std::size_t max_user_id_bytes = 64;
  std::size_t max_nickname_bytes = 32;
  std::size_t max_channels_per_user = 16;
  std::size_t max_message_bytes = 1024;  // one incoming message; more drops the peer
  std::size_t max_peers = 4000;
  std::size_t replay_chunk_bytes = 8 * 1024;  // a history replay is cut into messages of about this

  // Publishes and private lines of one user: refused with an error past the rate.
  double publish_per_s = 1;
  double publish_burst = 3;
  // Everything one peer sends; past it the peer is dropped (a flood, not a chatty player).
  double messages_per_s = 20;
  double message_burst = 40;
  double hello_timeout_s = 10;
};

}  // namespace hw::services
