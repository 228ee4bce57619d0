#pragma once
// The room server: lobby, rooms, relay, buffers for late joiners, master hand-over. It runs
// on any ServerTransport (ENet for real, the in-process hub in tests) and ticks like the
// client: receive, update, send. Time is passed in.
//
// Trust: the server believes nothing a client says about others. It stamps the sender of
// every call and stream itself, lets only an object's owner stream or destroy it (scene
// objects: the master), accepts view ids only from the sender's own range, and caps sizes,
// counts and rates (RoomServerSettings). A peer that sends something malformed or exceeds a
// rate is dropped with a logged reason; its room carries on without it. Requests that are
// merely not allowed (a stream on someone else's object, a non-master loading a level) are
// refused and logged, and the peer stays.
//
// Before a peer's hello is accepted the server never sends more bytes than it received
// from that peer, so it cannot be used to amplify traffic toward a forged address.
//
// Bounds: what is queued for one peer (replays and room lists included) is capped, and a
// peer past the cap is dropped; what arrives is budgeted in messages and bytes, per peer
// and per address; each player may fill only its share of the room's replay buffer, and
// hears a Refused message past it. Every string from a peer is escaped before it is logged,
// and refusal lines are throttled (the rest counted in a summary line).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net/log_categories.hpp"
#include "net/transport.hpp"
#include "net/wire.hpp"
#include "services/log_throttle.hpp"
#include "services/room_directory.hpp"
#include "services/room_server_settings.hpp"
#include "services/token_bucket.hpp"

namespace hw::services {

struct RoomServerStats {
  std::uint64_t messages_in = 0;
  std::uint64_t relayed_out = 0;  // copies delivered to receivers (one call to 3 peers counts 3)
  std::uint64_t refused = 0;      // requests refused without dropping the peer
  std::uint64_t dropped_peers = 0;
  std::uint64_t send_failures = 0;  // messages the transport would not queue (each logged or summed up)
  std::uint64_t voice_capped = 0;   // voice frames dropped for their speaker's rate
  std::size_t peers = 0;
  std::size_t players = 0;  // peers in a room
  std::size_t rooms = 0;
  std::size_t buffered_bytes = 0;  // replay buffers of every room
  std::size_t queued_bytes = 0;    // what the transport holds for all peers (walks them: not per frame)
  // By reason, for the operator's metrics: refusals by the kind of request (refusal_kind()),
  // drops and failed requests by their wire code.
  std::map<std::string, std::uint64_t> refusals_by_kind;
  std::map<std::int16_t, std::uint64_t> drops_by_code;
  std::map<std::int16_t, std::uint64_t> failures_by_code;
};

// The kind of request a refusal line is about ("stream", "remote_call", "instantiate"...):
// the words before its details, so that metrics can count refusals without the details.
std::string refusal_kind(const std::string& what);

class RoomServer final : private net::ServerTransport::Handler {
 public:
  RoomServer(net::ServerTransport& transport, RoomDirectory& directory, RoomServerSettings settings = {},
             Logger log = Logger::silent());
  ~RoomServer() override;

  // Receives whatever arrived (waiting up to wait_ms for the first event), handles it, runs
  // the periodic work due at now_s, and sends.
  void tick(double now_s, int wait_ms = 0);
  // Drops every peer with "shutting down" and flushes.
  void shutdown();

  const RoomServerSettings& settings() const { return settings_; }
  RoomServerStats stats() const;

  // ---- the operator's controls (the admin console) ----
  struct RoomSummary {
    std::string name;
    std::size_t players = 0;
    int max_players = 0;
    bool open = true, visible = true;
    std::int32_t level = -1;
    std::uint32_t master = 0;
  };
  struct PlayerSummary {
    std::string room;  // empty: in the lobby or nowhere yet
    std::uint32_t actor = 0;
    std::string nickname, address;
    bool bot = false;
  };
  enum class BanKind { Address, Nickname };
  std::vector<RoomSummary> room_summaries() const;
  std::vector<PlayerSummary> player_summaries() const;
  // Drops the player (its seat too) with the kicked code and `reason`; false when the room or
  // actor is not there.
  bool kick(const std::string& room, std::uint32_t actor, const std::string& reason);
  // Keeps an address or nickname out until `seconds` from now, dropping who matches now.
  // Returns how many were dropped.
  std::size_t ban(BanKind kind, const std::string& who, double seconds, const std::string& reason);
  bool unban(BanKind kind, const std::string& who);
  // "address 10.0.0.7 for 290 s: cheating" lines, the expired ones gone.
  std::vector<std::string> bans();
  // Every member is dropped with `reason`, then the room goes; false when there is none.
  bool close_room(const std::string& room, const std::string& reason);
  // A ServerNotice to every welcomed peer; returns how many.
  std::size_t broadcast(const std::string& text);
  // New limits (rates, caps, sizes) from reloaded settings; the identity of the server and of
  // the application stays. Peers connected before keep the rate budgets they have.
  void set_limits(const RoomServerSettings& s);
  net::ServerTransport& transport() { return transport_; }

 private:
  struct Member {
    net::PeerId peer;  // 0 while the seat waits for a rejoin
    std::uint32_t actor;
    std::string token;     // the rejoin proof given in its joined-room message
    std::string nickname;  // kept for the seat while its peer is gone
    double inactive_until_s = 0;
    std::uint64_t calls_seen = 0;  // buffered calls it had when its link dropped (a rejoin replays the rest)
  };
  struct BufferedItem {
    std::uint32_t view_id;
    std::uint32_t sender;
    bool is_instantiation;
    net::Bytes encoded;     // the server->client message as replayed
    std::uint64_t seq = 0;  // order of arrival in the room
  };
  struct Share {  // what one player has in the room's buffer
    std::size_t items = 0, bytes = 0;
  };
  static constexpr int kStreamHistory = 8;
  struct Room {
    std::string name;
    int max_players = 4;
    bool visible = true, open = true;
    // Addresses its master removed, kept out of this room until the time given.
    std::unordered_map<std::string, double> removed_until;
    std::vector<Member> members;  // join order
    std::uint32_t master = 0;
    std::uint32_t next_actor = 1;
    std::int32_t level = -1;
    std::unordered_map<std::uint32_t, std::uint32_t> objects;  // instantiated view -> owner actor
    std::unordered_set<std::uint32_t> room_objects;            // views handed over, not destroyed, on leave
    std::deque<BufferedItem> buffer;                           // replay order
    std::size_t buffer_bytes = 0;
    std::uint64_t next_seq = 0;
    std::unordered_map<std::uint32_t, Share> shares;  // actor -> its part of the buffer
    std::vector<net::PeerId> peers_cache;             // member peers, rebuilt on change
    int admitting = 0;                                // joins waiting for the directory's place
    std::uint64_t created = 0;                        // this server's order of creation
    // The last whole states of each streamed view, by the owner's tick: the baselines its
    // owner may leave unchanged values out against.
    struct StreamHistory {
      std::uint32_t owner = 0;
      std::uint8_t ticks[kStreamHistory] = {};
      bool held[kStreamHistory] = {};
      net::Values states[kStreamHistory];
    };
    std::unordered_map<std::uint32_t, StreamHistory> streams;
  };
  struct Peer {
    std::string address;
    bool welcomed = false;
    bool dropping = false;
    double connected_s = 0;
    double last_heard_s = 0;
    bool full = false;    // arrived with the server full: told so at its hello
    bool joined = false;  // has been in a lobby or room since its welcome
    std::size_t bytes_in_before_welcome = 0;
    std::string nickname;
    bool in_lobby = false;
    bool bot = false;  // said so at its hello: its seat goes to a human who wants in
    // A create or join waits for the directory's answer: what the peer sends meanwhile is
    // held, in order, and handled after it.
    bool waiting = false;
    std::deque<std::pair<std::uint8_t, net::Bytes>> held;
    Room* room = nullptr;
    std::uint32_t actor = 0;
    TokenBucket bucket;
    TokenBucket byte_bucket;
    // Its address's byte budget in bytes_by_address_ (null: not looked up since the last
    // sweep of that map), so that a message costs no lookup by the address text.
    TokenBucket* address_bytes = nullptr;
    TokenBucket voice_frames, voice_bytes;  // its voice, capped apart
    LogThrottle refusal_lines;
  };

  // transport events
  void on_connect(net::PeerId peer, const std::string& address) override;
  void on_receive(net::PeerId peer, std::uint8_t channel, net::ByteView bytes) override;
  void on_disconnect(net::PeerId peer, bool goodbye) override;

  void handle(net::PeerId id, Peer& p, net::ClientMessage& msg, std::uint8_t channel);
  void on_hello(net::PeerId id, Peer& p, const net::HelloMsg& m, std::size_t request_bytes);
  void on_create(net::PeerId id, Peer& p, const net::CreateRoomMsg& m);
  void on_join(net::PeerId id, Peer& p, const std::string& name, const std::string& ticket, net::Op op);
  void on_join_random(net::PeerId id, Peer& p);
  // Asks the directory for a place in a room of this server, then seats the peer.
  void admit(net::PeerId id, Peer& p, Room& room, const std::string& ticket, net::Op op);
  void seat(net::PeerId id, Peer& p, Room& room, net::Op op, DirectoryResult place);
  void redirect(net::PeerId id, net::Op op, const DirectoryEntry& e, const std::string& ticket);
  // The peer still there and waiting for a directory answer; clears its wait.
  Peer* answer_for(net::PeerId id);
  void handle_held();
  void check_directory();
  // A human joining a full room takes a bot's seat: the bot is sent out of the room as if
  // it had left. False when the joiner is a bot or the room holds none. A dry run only
  // says whether it could.
  bool make_room_for(net::PeerId id, const Peer& p, Room& room, bool dry_run = false);
  void on_instantiate(Peer& p, net::InstantiateMsg& m);
  void on_destroy(Peer& p, const net::DestroyMsg& m);
  void on_rpc(Peer& p, const net::RpcView& m);
  void on_stream(net::PeerId id, Peer& p, net::StreamMsg& m);
  void on_voice(Peer& p, net::VoiceMsg& m);
  void on_kick(net::PeerId id, Peer& p, const net::KickPlayerMsg& m);
  struct Ban {
    double until_s = 0;
    std::string reason;
  };
  // The ban on `key` still in force, or nullptr (an expired one is forgotten).
  const Ban* ban_on(std::map<std::string, Ban>& bans, const std::string& key);

  void enter_room(net::PeerId id, Peer& p, Room& room);
  void leave_room(net::PeerId id, Peer& p);
  void keep_seat(net::PeerId id, Peer& p);  // the link dropped: the seat waits for a rejoin
  void on_rejoin(net::PeerId id, Peer& p, const net::RejoinMsg& m);
  void send_room_state(net::PeerId id, Room& room, std::uint32_t actor, const std::string& token,
                       std::uint64_t calls_from = 0);
  void remove_member(Room& room, std::uint32_t actor);
  // Room-object hand-over: the room objects `actor` owns go to `heir` (none: nothing).
  void hand_over_room_objects(Room& room, std::uint32_t actor,
                              std::uint32_t heir);  // objects and buffered calls go; may close the room
  void expire_seats(double now_s);
  void destroy_object(Room& room, std::uint32_t view_id, net::PeerId except);
  void fail(net::PeerId id, net::Op op, std::int16_t code, const std::string& message);
  void drop(net::PeerId id, Peer& p, std::int16_t code, const std::string& reason, std::size_t reply_budget = SIZE_MAX);
  void refuse(Peer& p, const std::string& what);
  void refuse_buffering(net::PeerId id, Peer& p, net::RefusedWhat what, std::uint32_t view, const std::string& why);
  bool over_queue(net::PeerId id, Peer& p, std::size_t adding);
  bool fits_share(const Room& room, std::uint32_t actor, std::size_t bytes) const;
  void add_buffered(Room& room, BufferedItem item);
  template <class Pred>
  void remove_buffered(Room& room, Pred pred);
  void note_send_failure(std::size_t count, const char* what);
  void log_line(LogLevel level, const std::string& text);  // throttled server-wide
  void publish_room(const Room& room);

  void send(net::PeerId id, const net::ServerMessage& msg, std::uint8_t channel = net::kChannelControl);
  void send_bytes(net::PeerId id, const net::Bytes& bytes, const char* what);
  void send_to(std::span<const net::PeerId> peers, std::uint8_t channel, const net::Bytes& bytes, const char* what);
  void send_others(Room& room, net::PeerId except, const net::ServerMessage& msg,
                   std::uint8_t channel = net::kChannelControl);
  void rebuild_peers(Room& room);
  const Member* member(const Room& room, std::uint32_t actor) const;

  bool valid_name(std::string_view s, std::size_t cap) const;
  bool valid_values(const net::Values& vs) const;
  void periodic(double now_s);
  void send_room_lists(bool force_full_to, net::PeerId full_to);
  std::string who(const Peer& p) const;

  net::ServerTransport& transport_;
  RoomDirectory& directory_;
  RoomServerSettings settings_;
  net::ServiceLimits limits_;  // what the welcome tells clients
  Logger log_;
  double now_s_ = 0;
  double next_lobby_s_ = 0;
  double next_sweep_s_ = 0;

  std::unordered_map<net::PeerId, Peer> peers_;
  std::map<std::string, Ban> banned_addresses_, banned_nicknames_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::unordered_map<std::string, TokenBucket> connects_by_address_;
  std::unordered_map<std::string, TokenBucket> bytes_by_address_;
  LogThrottle server_lines_;
  std::uint64_t unsummed_send_failures_ = 0;
  std::uint64_t refused_connects_seen_ = 0;
  double next_summary_s_ = 0;
  double next_queue_check_s_ = 0;
  std::map<std::string, net::RoomEntry> lobby_snapshot_;  // what lobby members were last sent
  std::map<std::string, int> creating_;                   // names whose claim is on its way
  std::vector<net::PeerId> answered_;                     // peers whose held messages are due
  bool directory_available_ = true;
  std::uint64_t next_room_seq_ = 1;
  // Directory answers check it: one that comes after this server is gone does nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<net::PeerId> scratch_peers_;
  net::Bytes scratch_;
  RoomServerStats stats_;
};

}  // namespace hw::services
