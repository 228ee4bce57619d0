#pragma once
// Every limit of the room server in one place, with units. The command line of
// hushwood-server overrides these (apps/hushwood-server/main.cpp lists the flags);
// docs/protocol.md ("Limits") repeats the defaults for operators.
#include <cstddef>
#include <string>

namespace hw::services {

struct RoomServerSettings {
  std::string server_id = "local";  // this process's name in the room directory
  std::string app_id = "hushwood";  // a hello with another application id is refused
  std::string app_version;          // empty: any version; else a hello must match it

  // Sizes, checked before anything is allocated for the message.
  std::size_t max_message_bytes = 4096;  // one message (also ENet's packet cap)
  std::size_t max_room_name_bytes = 32;
  std::size_t max_nickname_bytes = 32;
  std::size_t max_method_bytes = 64;         // remote-call method names
  std::size_t max_template_bytes = 64;       // instantiation template names
  std::size_t max_string_value_bytes = 512;  // one string argument / data / stream value
  std::size_t max_values = 24;               // arguments of one call, values of one stream

  // Counts.
  std::size_t max_peers = 4096;  // connected clients
  std::size_t max_rooms = 2048;
  int max_players_per_room = 16;             // a create asking for more is refused
  std::size_t max_buffered_per_room = 512;   // instantiations + buffered calls kept for late joiners
  std::size_t max_objects_per_player = 999;  // the owner's view-id range

  // Rates.
  double messages_per_s = 240;  // per peer, token bucket refill; streams and calls count
  double message_burst = 480;   // bucket size
  double connects_per_address_per_s = 10;
  double connect_burst_per_address = 20;
  double hello_timeout_s = 5;  // a peer that says nothing useful in time is dropped

  double lobby_update_interval_s = 0.25;  // how often room-list deltas go to lobby members
  std::size_t room_list_chunk = 200;      // entries per room-list message
};

}  // namespace hw::services
