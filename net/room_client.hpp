#pragma once
// RoomClient: the game's side of the room service. One per player device (one per
// headless world in tests).
//
// Threading and time: everything happens on the thread that calls service(now_s), once a
// frame; the app passes its clock in (seconds, any origin, never going back). Callbacks
// (room_listener.hpp) are delivered from inside service(), and additionally at once from
// the calls that act locally: rpc() with Target::All (the sender's own copy) or
// Target::MasterClient on the master, instantiate() (the caller's own copy) and
// load_level() (the master's own load).
//
// Sections: connection · lobby · rooms · players · scene sync · networked objects · remote
// calls · state streams · offline mode.
//
// Connection. connect(settings) picks the server: settings.address when set, else the
// fixed region's entry of settings.regions. The transport connects, the client says hello
// (application id, version, nickname), and on_connected_to_master follows the server's
// welcome. Failures and drops end in on_disconnected(cause, code, detail) alone; a lost
// link while in a room does not also report on_left_room.
//
// Lobby. join_lobby() -> on_joined_lobby, then on_room_list_update with the full list and
// later deltas (each entry added/changed, or removed). Joining a room leaves the lobby.
//
// Rooms. create_room / join_room / join_random_room -> on_joined_room or the matching
// *_failed(code, message) with the codes of net/wire.hpp (code::kRoomNameTaken,
// kRoomNotFound, kRoomFull, kRoomClosed, kNoRandomMatch ...). Hidden rooms are absent from
// lists and joinable by name. leave_room(become_inactive) -> on_left_room; the flag is
// accepted and means the same as a plain leave, since the server keeps no inactive seats.
// After leaving, the client is back at the master state (no new on_connected_to_master).
//
// Players. players() in join order; the master is the first joiner, and when it leaves
// the longest-present player (on_master_switched on every client). set_nickname() works at
// any time and is seen by all (on_player_nickname_changed).
//
// Scene sync. With automatic scene sync on, load_level(n) on the master delivers
// on_load_level(n) to itself at once and to every other client of the room (and to later
// joiners on join). Off the master or out of a room, load_level() loads locally only.
// While a level loads, object events (instantiate, destroy, remote calls) are held and
// streams dropped, so they do not reach a scene that is being replaced; they flow again
// when the owner reports progress 1 (report_level_progress(1.0f)), in arrival order.
//
// Networked objects. instantiate(template, pos, rot, data) returns the new view id and
// delivers on_instantiate for the caller's copy at once; every other client of the room,
// later joiners too, gets it. The caller owns it. Ids come from the owner's range
// (actor * 1000 + 1 .. 999, net/view_ids.hpp). Scene objects use ids 1 .. 999 given by the
// scene builder in a fixed order; they belong to the current master. destroy(view) works for the owner
// only. A leaver's objects are destroyed everywhere (on_destroy).
//
// Remote calls. rpc(view, method, target, args, buffered): All runs on the sender at once
// and on everybody else; Others skips the sender; MasterClient runs on the master only.
// Buffered calls and instantiations are replayed to later joiners in the order sent
// (a destroyed object's buffered calls go with it).
//
// State streams. Once a frame call take_stream_tick(now_s); when it says true, write the
// values of every view you own with send_stream(view, values), always in the same order.
// Other clients get on_stream with the values in that order. Rate: settings.stream_rate_hz.
//
// Rejoin. When the link drops while in a room and the server keeps seats (its welcome says
// how long), the client keeps the room's state, reports on_reconnecting(0) and tries again
// with back-off (1, 2, 4, 8 s ...) until the seat's time is up. Back in, it gets the same
// actor number: objects it already has are not instantiated again, objects gone meanwhile
// get on_destroy, the buffered calls it missed arrive, and on_rejoined follows. A dropped
// master comes back as an ordinary player. Others see on_player_inactive /
// on_player_active. Only when the seat is gone or refused does on_disconnected follow.
//
// Voice. send_voice(seq, frame) sends one coded frame; the server relays it to the others
// of the room with the sender stamped, capping each speaker's rate, and they get on_voice.
//
// Cluster mode. A join (by name or random) for a room on another node is answered with a
// redirect: the client closes its link, connects to that node, says hello and joins there,
// by itself; the game sees an ordinary join (on_joined_room or the *_failed of the request
// it made). If the node cannot be reached the client goes back to the node it came from
// and reports the join failed (code::kDirectoryUnavailable). It stays on the room's node
// afterwards (lobby, rejoin, the next join: every node serves the same lobby).
// on_directory_status tells when the cluster's directory goes away and comes back.
//
// Offline mode. set_offline_mode(true) needs no server: on_connected_to_master follows,
// create/join/random-join make a room of one where this client is actor 1 and master,
// instantiate and rpc act locally, streams go nowhere.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/log_categories.hpp"
#include "net/regions.hpp"
#include "net/room_listener.hpp"
#include "net/transport.hpp"
#include "net/view_ids.hpp"

namespace hw::net {

struct ClientSettings {
  std::string app_id = "hushwood";
  std::string app_version = "1";
  std::string region = "eu";  // the fixed region; looked up in `regions`
  RegionTable regions = RegionTable::loopback_default();
  std::string address;         // "host:port"; overrides the region when not empty
  std::string bind_address;    // local IPv4 address to send from (tests and bots: 127.x.y.z); empty: any
  std::string nickname;        // may also be set later with set_nickname()
  bool bot = false;            // a bot player: the server hands its seat to a human wanting in
  double stream_rate_hz = 10;  // state streams per second
  double hello_timeout_s = 5;  // from transport up to the server's welcome
  int connect_timeout_ms = 5000;
  int link_timeout_ms = 15000;         // nothing acknowledged for this long: the link is lost
  bool rejoin = true;                  // reconnect into the room's seat after a dropped link
  double reconnect_first_delay_s = 1;  // then doubled, up to reconnect_max_delay_s
  double reconnect_max_delay_s = 8;
};

struct RoomOptions {
  int max_players = 4;
  bool visible = true;
  bool open = true;
};

enum class ClientState { Disconnected, Connecting, ConnectedToMaster, Joining, InRoom, Leaving, Reconnecting };
const char* to_string(ClientState state);

class RoomClient : private ClientTransport::Handler {
 public:
  explicit RoomClient(Logger log = Logger::silent());
  ~RoomClient() override;
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // ---- listeners (not owned; remove before destroying one) ----
  void add_listener(RoomListener* listener);
  void remove_listener(RoomListener* listener);  // safe from inside a callback

  // ---- connection ----
  bool connect(const ClientSettings& settings);  // ENet to the address or the region's server
  bool connect_with(std::unique_ptr<ClientTransport> transport, const ClientSettings& settings);
  void disconnect();
  void service(double now_s);
  ClientState state() const { return state_; }
  bool is_connected() const {
    return state_ != ClientState::Disconnected && state_ != ClientState::Connecting &&
           state_ != ClientState::Reconnecting;
  }
  bool reconnecting() const { return state_ == ClientState::Reconnecting; }
  int reconnect_attempts() const { return reconnect_attempt_; }
  int ping_ms() const;
  const ClientSettings& settings() const { return settings_; }
  // The server's limits from its welcome (the format's caps before that and offline). Calls,
  // streams, instantiations and nicknames beyond them are refused here, with a log line,
  // before anything runs locally.
  const ServiceLimits& limits() const { return limits_; }
  TransportStats transport_stats() const;
  // Makes the transport to another node when a redirect asks for one ("host:port"); set by
  // connect(), and by tests that run nodes on another transport. Empty: redirects fail.
  using TransportFactory = std::function<std::unique_ptr<ClientTransport>(const std::string& address)>;
  void set_transport_factory(TransportFactory f) { transport_factory_ = std::move(f); }
  bool directory_available() const { return directory_available_; }
  const std::string& server_address() const { return server_address_; }  // the node now connected to

  // ---- offline mode ----
  void set_offline_mode(bool on);
  bool offline_mode() const { return offline_; }

  // ---- lobby ----
  bool join_lobby();
  bool leave_lobby();
  bool in_lobby() const { return in_lobby_; }

  // ---- rooms ----
  bool create_room(const std::string& name, const RoomOptions& options = {});
  bool join_room(const std::string& name);
  bool join_random_room();
  bool leave_room(bool become_inactive = false);
  bool in_room() const { return state_ == ClientState::InRoom; }
  const std::optional<RoomInfo>& current_room() const { return room_; }

  // ---- players ----
  const std::vector<PlayerInfo>& players() const { return players_; }  // join order
  const PlayerInfo* find_player(int actor) const;
  const PlayerInfo* local_player() const { return find_player(my_actor_); }
  int actor_number() const { return my_actor_; }  // 0 outside a room
  int master_actor() const { return master_actor_; }
  bool is_master_client() const { return in_room() && my_actor_ != 0 && my_actor_ == master_actor_; }
  // The master removes another player of its room (the server refuses it from anyone else);
  // false when this client is not the master or there is no such other player.
  bool kick_player(int actor);
  void set_nickname(const std::string& nickname);
  const std::string& nickname() const { return nickname_; }

  // ---- scene sync ----
  void set_automatic_scene_sync(bool on) { scene_sync_ = on; }
  bool automatic_scene_sync() const { return scene_sync_; }
  void load_level(int level);
  void report_level_progress(float progress);  // 0..1; 1 ends the load
  float level_progress() const { return level_progress_; }
  bool level_loading() const { return level_loading_; }
  int room_level() const { return room_level_; }                 // -1: none loaded through the room yet
  std::size_t held_event_count() const { return held_.size(); }  // object events waiting for the load

  // ---- networked objects ----
  // 0 when not in a room or the owner range is exhausted.
  // A room object (room_object = true) outlives its owner in the room: when the owner
  // leaves or drops, the server hands it to the master (on_owner_changed on every client).
  int instantiate(const std::string& template_name, Vec3 position, Quat rotation, Values data = {},
                  bool room_object = false);
  bool destroy(int view_id);
  int owner_of(int view_id) const;  // 0 if unknown; scene views answer the master
  bool is_mine(int view_id) const { return my_actor_ != 0 && owner_of(view_id) == my_actor_; }
  static bool is_scene_view(int view_id) { return is_scene_view_id(view_id); }

  // ---- remote calls ----
  bool rpc(int view_id, const std::string& method, Target target, Values args = {}, bool buffered = false);

  // ---- state streams ----
  bool take_stream_tick(double now_s);
  bool send_stream(int view_id, Values values);

  // ---- voice ----
  // One coded 20 ms frame for the others in the room, on the voice channel (unreliable,
  // sequenced: a late frame is not worth waiting for). False outside a room, offline, or
  // for a frame of no bytes or over WireLimits::kMaxVoiceFrame. Others get on_voice.
  bool send_voice(std::uint16_t seq, ByteView frame);

 private:
  void on_connected() override;
  void on_receive(std::uint8_t channel, ByteView bytes) override;
  void on_disconnected() override;

  void handle(ServerMessage& msg);
  bool is_object_event(const ServerMessage& msg) const;
  void dispatch_object_event(ServerMessage& msg);
  void send(const ClientMessage& msg, std::uint8_t channel = kChannelControl);
  bool encode_checked(const ClientMessage& msg, const char* what, const std::string& name);  // into scratch_
  void send_encoded(std::uint8_t channel);                                                   // scratch_
  void drop_link(DisconnectCause cause, int code, const std::string& detail);
  void enter_room(const JoinedRoomMsg& msg);
  void clear_room();
  void begin_level_load(int level);
  bool check_length(const std::string& s, std::size_t cap, const char* what) const;
  template <class F>
  void each_listener(F&& f);
  PlayerInfo* find_player_mut(int actor);
  void refresh_master_flags();
  bool can_rejoin() const;
  void begin_reconnect();
  void schedule_reconnect();
  void reconnect_step(double now_s);
  void rejoin_room(const JoinedRoomMsg& msg);
  void finish_rejoin();
  void follow_redirect();
  void redirect_failed(const std::string& why);
  bool switch_node(const std::string& address);
  void report_join_failed(Op op, int code, const std::string& message);

  Logger log_;
  ClientSettings settings_;
  std::unique_ptr<ClientTransport> transport_;
  std::vector<RoomListener*> listeners_;
  int dispatch_depth_ = 0;

  ClientState state_ = ClientState::Disconnected;
  bool offline_ = false;
  bool in_lobby_ = false;
  bool hello_sent_ = false;
  double now_s_ = 0;
  double hello_deadline_s_ = -1;
  std::deque<ServerMessage> local_inbox_;  // offline replies, delivered by service()
  std::deque<ServerMessage> held_;         // object events held while a level loads
  Bytes scratch_;
  ServiceLimits limits_;

  std::string nickname_;
  std::optional<RoomInfo> room_;
  std::vector<PlayerInfo> players_;
  int my_actor_ = 0;
  int master_actor_ = 0;

  bool scene_sync_ = false;
  bool level_loading_ = false;
  float level_progress_ = 1;
  int room_level_ = -1;

  std::unordered_map<int, int> view_owner_;  // instantiated views -> owner actor
  int next_view_suffix_ = 1;

  // rejoin
  std::string rejoin_token_;
  bool rejoin_syncing_ = false;      // between the rejoin's joined-room message and its end
  std::vector<int> rejoin_unseen_;   // views we had that the rejoin's replay has not named yet
  double reconnect_deadline_s_ = 0;  // the seat's time runs out
  double next_reconnect_s_ = -1;     // next try; -1 while one is under way
  double reconnect_delay_s_ = 1;
  double try_deadline_s_ = 0;  // a try that got no welcome by then is given up
  int reconnect_attempt_ = 0;
  double next_stream_s_ = -1;
  std::vector<int> clamped_views_;  // views whose stream last had a position held at the bounds
  // What each owned view last streamed, by tick, and the newest tick the server has
  // acknowledged: the baseline unchanged values are left out against.
  static constexpr int kStreamHistory = 8;      // as the server's
  static constexpr int kStreamWholeEvery = 10;  // streams: a second at the usual rate
  struct StreamsSent {
    std::uint8_t next_tick = 1;  // 0 is an owner that leaves nothing out
    int acked = -1;
    int since_whole = 0;
    std::uint8_t ticks[kStreamHistory] = {};
    bool held[kStreamHistory] = {};
    Values states[kStreamHistory];
  };
  std::unordered_map<int, StreamsSent> streams_sent_;

  // cluster redirects
  TransportFactory transport_factory_;
  std::string server_address_;
  std::string home_address_;              // where the join started, to go back to
  std::optional<RedirectMsg> redirect_;   // received; followed at the end of service()
  std::optional<RedirectMsg> following_;  // connecting to (or joining on) the room's node
  std::optional<Op> going_home_;          // back to the first node, then this join is reported failed
  std::string going_home_why_;
  double redirect_deadline_s_ = 0;
  int redirect_hops_ = 0;
  bool lost_on_redirect_ = false;
  bool directory_available_ = true;
};

}  // namespace hw::net
