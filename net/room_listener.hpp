#pragma once
// The callbacks of the room client. RoomClient::service() delivers them on the calling
// (main) thread; a few are also delivered from inside a call that acts locally at once
// (rpc() to all or to the master, instantiate(), load_level(); see room_client.hpp).
// Every method has an empty default, so a listener overrides only what it handles.
#include <cstdint>
#include <string>
#include <vector>

#include "net/value.hpp"
#include "net/wire.hpp"

namespace hw::net {

struct PlayerInfo {
  int actor = 0;  // 1, 2, 3 ... in join order within a room; never reused in that room
  std::string nickname;
  bool is_master = false;
  bool is_local = false;
  bool inactive = false;  // its link dropped; its seat waits for a rejoin (its avatar is frozen)
  friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

struct RoomInfo {
  std::string name;
  int player_count = 0;
  int max_players = 0;
  bool visible = true;
  bool open = true;
};

enum class DisconnectCause {
  None,
  ClientRequest,     // disconnect() was called
  ConnectFailed,     // the server could not be reached, or did not answer the hello in time
  ConnectionLost,    // the link went away after it was up
  DroppedByServer,   // the server closed us with a reason (see the code and detail)
  BadServerMessage,  // the server sent something that does not decode; we hung up
};
const char* to_string(DisconnectCause cause);

// A room entry as the lobby lists it: name, counts, and the removed flag. The lobby lists
// joinable rooms only (visible, open, not full); an entry with the removed flag says the
// room left the list (gone, full or closed).
using RoomListEntry = RoomEntry;

struct InstantiateEvent {
  int view_id = 0;
  int owner = 0;  // actor number of the creating client
  std::string template_name;
  Vec3 position;
  Quat rotation;
  Values data;
  bool is_mine = false;
};

struct RpcEvent {
  int view_id = 0;
  int sender = 0;  // stamped by the server (or ourselves for a local call); never the client's claim
  std::string method;
  Values args;
};

// The server kept one of our own requests from the room (see RefusedMsg): an instantiation,
// whose local copy the client has already destroyed (on_destroy came first), or the
// buffering of a call that still went live.
struct RefusedEvent {
  RefusedWhat what = RefusedWhat::Instantiate;
  int view_id = 0;
  int code = 0;
  std::string message;
};

struct StreamEvent {
  int view_id = 0;
  int sender = 0;
  const Values& values;  // in the order the owner wrote them; valid during the call only
};

// One 20 ms voice packet of another player (Opus), as the server relayed it.
struct VoiceEvent {
  int sender = 0;  // stamped by the server
  std::uint16_t seq = 0;
  ByteView frame;  // valid during the call only
};

class RoomListener {
 public:
  virtual ~RoomListener() = default;
  virtual void on_connected_to_master() {}
  virtual void on_joined_lobby() {}
  virtual void on_left_lobby() {}
  // Deltas: added and changed rooms carry removed == false, gone ones removed == true.
  virtual void on_room_list_update(const std::vector<RoomListEntry>& entries) {}
  virtual void on_create_room_failed(int code, const std::string& message) {}
  virtual void on_join_room_failed(int code, const std::string& message) {}
  virtual void on_join_random_failed(int code, const std::string& message) {}
  virtual void on_joined_room() {}
  virtual void on_left_room() {}
  virtual void on_player_entered(const PlayerInfo& player) {}
  virtual void on_player_left(const PlayerInfo& player) {}
  virtual void on_master_switched(const PlayerInfo& new_master) {}
  virtual void on_player_nickname_changed(const PlayerInfo& player) {}
  virtual void on_disconnected(DisconnectCause cause, int code, const std::string& detail) {}
  // Scene sync: load this build index. The owner reports progress with
  // RoomClient::report_level_progress(); see "Scene sync" in room_client.hpp.
  virtual void on_load_level(int level) {}
  virtual void on_instantiate(const InstantiateEvent& ev) {}
  virtual void on_destroy(int view_id) {}
  // A room object changed hands (its owner left or dropped); `owner` drives it from now on.
  virtual void on_owner_changed(int view_id, int owner) {}
  virtual void on_rpc(const RpcEvent& ev) {}
  virtual void on_stream(const StreamEvent& ev) {}
  virtual void on_refused(const RefusedEvent& ev) {}
  // Cluster mode: the shared room directory went away (false) or came back (true). While it
  // is away the room list is the last one seen, and creates and random joins fail.
  virtual void on_directory_status(bool available) {}
  // Voice of another player of the room, on the voice channel (unreliable, sequenced).
  virtual void on_voice(const VoiceEvent& ev) {}
  // A line from the server's operator to every player (a broadcast, a shutdown warning).
  virtual void on_server_notice(const std::string& text) {}
  // Rejoin after a dropped link (see "Rejoin" in room_client.hpp). While reconnecting the
  // room's state is kept; `attempt` counts the tries, 0 when the link has just gone.
  virtual void on_reconnecting(int attempt) {}
  virtual void on_rejoined() {}
  virtual void on_player_inactive(const PlayerInfo& player) {}
  virtual void on_player_active(const PlayerInfo& player) {}
};

}  // namespace hw::net
