#pragma once
// Every limit of the room server in one place, with units. The command line of
// hushwood-server overrides these (apps/hushwood-server/main.cpp lists the flags);
// docs/protocol.md ("Limits") repeats the defaults for operators.
#include <cstddef>
#include <string>
#include <vector>

#include "net/master_only_calls.hpp"
#include "net/view_ids.hpp"

namespace hw::services {

struct RoomServerSettings {
  std::string server_id = "local";  // this process's name in the room directory
  // Cluster mode: the "host:port" other nodes send players to for this node's rooms.
  std::string public_address;
  // Messages a peer may send while its create or join waits for the directory; past it the
  // peer is dropped (an honest client sends one or two).
  std::size_t max_held_messages = 32;
  std::string app_id = "hushwood";  // a hello with another application id is refused
  std::string app_version;          // empty: any version; else a hello must match it

  // Sizes, checked before anything is allocated for the message.
  std::size_t max_message_bytes = 4096;  // one message either way (also ENet's packet cap)
  // Clients are told a limit this much smaller, so that a call or instantiation at their
  // limit still fits once the server has added the sender.
  std::size_t message_headroom_bytes = 16;
  std::size_t max_room_name_bytes = 32;
  std::size_t max_nickname_bytes = 32;
  std::size_t max_method_bytes = 64;         // remote-call method names
  std::size_t max_template_bytes = 64;       // instantiation template names
  std::size_t max_string_value_bytes = 512;  // one string argument / data / stream value
  std::size_t max_values = 24;               // arguments of one call, values of one stream

  // Counts.
  std::size_t max_peers = 4000;  // welcomed clients; one more hears "server full" (below ENet's 4095 slots)
  std::size_t max_rooms = 2048;
  int max_players_per_room = 16;            // a create asking for more is refused
  std::size_t max_buffered_per_room = 512;  // instantiations + buffered calls kept for late joiners
  std::size_t max_buffered_bytes_per_room = 256 * 1024;
  // Each player may fill 1/max_players of both (its share); past it, its instantiations
  // are refused with an answer and its buffered calls go live only.
  std::size_t max_queued_bytes_per_peer = 1024 * 1024;  // server->peer bytes not yet taken; past it the peer is dropped
  std::size_t max_objects_per_player = net::kMaxSceneViewId;  // the owner's view-id range

  // Rates.
  double messages_per_s = 240;  // per peer, token bucket refill; streams and calls count
  double message_burst = 480;   // bucket size
  // Bytes a second that arrive from one peer and from one address (all its peers). Honest
  // play is far below: an avatar stream, a call every frame and voice come to some 6 KB/s.
  double bytes_per_s = 16 * 1024;
  double byte_burst = 64 * 1024;
  double address_bytes_per_s = 64 * 1024;
  double address_byte_burst = 256 * 1024;
  // Voice, per speaker (its frames count in the budgets above too): 20 ms frames at
  // 16 kbit/s are 50 frames and 2,000 bytes a second; the caps leave room for a faster
  // clock and a codec at up to 32 kbit/s. Frames past them are dropped, the peer stays.
  double voice_frames_per_s = 60;
  double voice_frame_burst = 25;
  double voice_bytes_per_s = 4000;
  double voice_byte_burst = 2000;
  double connects_per_address_per_s = 10;
  double connect_burst_per_address = 20;
  double hello_timeout_s = 10;          // a peer that says nothing useful in time is dropped (a lossy line needs tries)
  double removed_rejoin_block_s = 600;  // a player its room's master removed stays out of that room this long
  double rejoin_ttl_s = 60;             // a dropped player's seat, objects and place are kept this long (0: not kept)
  // A welcomed peer in no room and no lobby that sends nothing is dropped after this; one
  // that has been in a lobby or room before (a player back in the menus) after ten times it.
  double idle_timeout_s = 120;

  // Log lines about one peer's refused requests, and about all refusals together; the rest
  // are counted and summed up in one line every `log_summary_interval_s`.
  double refusal_lines_per_s = 1;
  double refusal_line_burst = 5;
  double server_lines_per_s = 50;
  double server_line_burst = 200;
  double log_summary_interval_s = 10;

  // Remote calls refused from a client that is not the room's master.
  std::vector<std::string> master_only_calls{net::kMasterOnlyCalls.begin(), net::kMasterOnlyCalls.end()};

  double lobby_update_interval_s = 0.25;  // how often room-list deltas go to lobby members
  std::size_t room_list_chunk = 200;      // entries per room-list message at most (also cut by bytes)
};

}  // namespace hw::services
