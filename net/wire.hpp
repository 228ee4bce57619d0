#pragma once
// The room service's wire protocol: one message per ENet packet, first byte the message
// type, fields little-endian. docs/protocol.md describes every message; keep the two in step.
//
// Design note: decoding is total. Every read is bounds-checked against the bytes that
// arrived, every count is checked against what the remaining bytes could possibly hold
// before anything is reserved, strings and lists have hard caps (WireLimits), and floats
// must be finite. A decode either yields a complete message or an error naming the
// field; it never asserts, throws or reads past the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/expected.hpp"
#include "net/value.hpp"

namespace hw::net {

// 3: room objects (instantiations the master hands over when it leaves) and OwnerChanged.
// 4: the chat service's messages (below).
// 5: state-stream values packed in bits, positions and rotations quantised; values left
//    out against a baseline the server acknowledged (StreamAck).
// 6: cluster mode: Redirect to the node that holds a room, a ticket on JoinRoom, and
//    DirectoryStatus for the lobby. Voice on the voice channel (Voice, VoiceData). The
//    operator's and the master's controls: KickPlayer, ServerNotice, the kick/ban codes.
inline constexpr std::uint16_t kProtocolVersion = 6;

// Channels of the ENet transport (the in-process transport keeps the same numbers).
inline constexpr std::uint8_t kChannelControl = 0;  // reliable, ordered
inline constexpr std::uint8_t kChannelStream = 1;   // unreliable, sequenced
inline constexpr std::uint8_t kChannelVoice = 2;    // unreliable, sequenced: voice frames only
inline constexpr std::uint8_t kChannelCount = 3;

// Hard caps of the format itself. The server applies its own, usually smaller, limits on
// top (services/room_server_settings.hpp).
struct WireLimits {
  static constexpr std::size_t kMaxString = 1024;      // bytes of any one string
  static constexpr std::size_t kMaxValues = 64;        // values in one argument/data list
  static constexpr std::size_t kMaxPlayers = 64;       // players in one joined-room message
  static constexpr std::size_t kMaxRoomEntries = 512;  // entries in one room-list message
  static constexpr std::size_t kMaxMessage = 64 * 1024;
  static constexpr std::size_t kMaxVoiceFrame = 400;  // bytes of one coded 20 ms frame (16 kbit/s: 40)
};

enum class MsgType : std::uint8_t {
  // client -> server
  Hello = 1,
  JoinLobby = 2,
  LeaveLobby = 3,
  CreateRoom = 4,
  JoinRoom = 5,
  JoinRandom = 6,
  LeaveRoom = 7,
  SetNickname = 8,
  LoadLevel = 9,
  Instantiate = 10,
  Destroy = 11,
  Rpc = 12,
  Stream = 13,
  Rejoin = 14,
  Voice = 15,
  KickPlayer = 16,
  // server -> client
  Welcome = 64,
  Dropped = 65,
  LobbyJoined = 66,
  RoomList = 67,
  JoinedRoom = 68,
  OpFailed = 69,
  LeftRoom = 70,
  PlayerEntered = 71,
  PlayerLeft = 72,
  MasterChanged = 73,
  NicknameChanged = 74,
  LevelLoad = 75,
  Instantiated = 76,
  Destroyed = 77,
  RpcCall = 78,
  StreamData = 79,
  Refused = 80,
  PlayerInactive = 81,
  PlayerActive = 82,
  RoomSynced = 83,
  OwnerChanged = 84,
  StreamAck = 85,
  Redirect = 86,
  DirectoryStatus = 87,
  VoiceData = 88,
  ServerNotice = 89,
};

// Operation whose failure an OpFailed message reports.
enum class Op : std::uint8_t { CreateRoom = 1, JoinRoom = 2, JoinRandom = 3, Rejoin = 4 };

// What a Refused message turns down.
enum class RefusedWhat : std::uint8_t { Instantiate = 1, BufferedCall = 2 };

// Return codes of failed operations and of a dropped connection.
namespace code {
inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kInvalidOperation = -2;  // not allowed in this state
inline constexpr std::int16_t kInvalidArgument = -3;   // a field over its limit
inline constexpr std::int16_t kServerFull = 32757;     // peers or rooms at their cap
inline constexpr std::int16_t kRoomNotFound = 32758;
inline constexpr std::int16_t kNoRandomMatch = 32760;
inline constexpr std::int16_t kRoomClosed = 32764;
inline constexpr std::int16_t kRoomFull = 32765;
inline constexpr std::int16_t kRoomNameTaken = 32766;
inline constexpr std::int16_t kBufferShareFull = 32740;  // the player's share of the room's replay buffer is used up
inline constexpr std::int16_t kDirectoryUnavailable =
    32742;  // cluster mode: the shared room directory cannot be reached
// Dropped reasons
inline constexpr std::int16_t kVersionMismatch = 1001;
inline constexpr std::int16_t kAppMismatch = 1002;
inline constexpr std::int16_t kMalformed = 1003;
inline constexpr std::int16_t kRateLimited = 1004;
inline constexpr std::int16_t kProtocolViolation = 1005;
inline constexpr std::int16_t kShuttingDown = 1006;
inline constexpr std::int16_t kTooSlow = 1007;  // more queued for the peer than it takes
inline constexpr std::int16_t kIdle = 1008;     // welcomed, then nothing joined or sent for too long
inline constexpr std::int16_t kKicked = 1009;   // removed by the room's master or the server's operator
inline constexpr std::int16_t kBanned = 1010;   // its address or nickname is banned for a while
inline constexpr std::int16_t kRoomClosedByOperator = 1011;
inline constexpr std::int16_t kRemovedFromRoom = 32743;  // a join of a room whose master removed this player
}  // namespace code

// ---- client -> server -------------------------------------------------------------------
struct HelloMsg {
  std::uint16_t protocol = kProtocolVersion;
  std::string app_id, app_version, nickname;
  // A bot player: it gives its seat up when a human wants into a full room. Only the peer
  // itself can lose by claiming it, so it needs no check. Sent as a trailing byte, absent
  // from older clients.
  bool bot = false;
};
struct JoinLobbyMsg {};
struct LeaveLobbyMsg {};
struct CreateRoomMsg {
  std::string name;
  std::uint8_t max_players = 4;
  bool visible = true;
  bool open = true;
};
struct JoinRoomMsg {
  std::string name;
  // The place another node claimed for us before its Redirect; sent as a trailing string
  // only when there is one (never empty on the wire).
  std::string ticket;
};
struct JoinRandomMsg {};
struct LeaveRoomMsg {
  bool become_inactive = false;
};
struct SetNicknameMsg {
  std::string nickname;
};
struct LoadLevelMsg {
  std::int32_t level = 0;
};
struct InstantiateMsg {
  std::string template_name;
  std::uint32_t view_id = 0;
  Vec3 pos;
  Quat rot;
  Values data;
  // A room object (the AI, the spawners' objects): when its owner leaves or drops, the
  // room hands it to the master instead of destroying it.
  bool room_object = false;
};
struct DestroyMsg {
  std::uint32_t view_id = 0;
};
struct RpcMsg {
  std::uint32_t view_id = 0;
  std::string method;
  Target target = Target::All;
  bool buffered = false;
  Values args;
};
// `tick` numbers the owner's streams of a view (it wraps). With `baseline_age` 0 the values
// are a whole state; otherwise the values flagged in `omitted` (bit i: value i) are as in the
// owner's stream of tick - baseline_age, which the server has acknowledged, and hold a
// placeholder here until the server fills them in.
struct StreamMsg {
  std::uint32_t view_id = 0;
  Values values;
  std::uint8_t tick = 0;
  std::uint8_t baseline_age = 0;
  std::uint64_t omitted = 0;
};
// Back into the seat a dropped link left, with the token the joined-room message gave.
struct RejoinMsg {
  std::string room;
  std::uint32_t actor = 0;
  std::string token;
};
// One coded 20 ms voice frame (Opus) for the others in the room, on the voice channel.
// `seq` counts the speaker's frames (it wraps); the frame is 1..kMaxVoiceFrame bytes.
struct VoiceMsg {
  std::uint16_t seq = 0;
  std::vector<std::uint8_t> frame;
};
// The room's master removes a player of its room (refused from anyone else).
struct KickPlayerMsg {
  std::uint32_t actor = 0;
};

// ---- server -> client -------------------------------------------------------------------
// The server's limits, told to the client in its welcome so that the client refuses
// locally what the server would refuse (or drop it for), before running anything at once.
// The defaults are the format's own caps, used before a welcome and offline.
struct ServiceLimits {
  std::uint16_t max_message_bytes = 4096;
  std::uint16_t max_string_value_bytes = WireLimits::kMaxString;
  std::uint8_t max_values = WireLimits::kMaxValues;
  std::uint8_t max_method_bytes = 255;
  std::uint8_t max_template_bytes = 255;
  std::uint8_t max_nickname_bytes = 255;
  std::uint8_t max_room_name_bytes = 255;
  std::uint16_t rejoin_ttl_s = 0;  // how long a dropped player's seat is kept (0: not at all)
  friend bool operator==(const ServiceLimits&, const ServiceLimits&) = default;
};
struct WelcomeMsg {
  std::uint16_t protocol = kProtocolVersion;
  ServiceLimits limits;
};
struct DroppedMsg {
  std::int16_t code = 0;
  std::string reason;
};
struct LobbyJoinedMsg {};
struct RoomEntry {
  std::string name;
  std::uint8_t players = 0, max_players = 0;
  bool open = true;
  bool removed = false;
  friend bool operator==(const RoomEntry&, const RoomEntry&) = default;
};
struct RoomListMsg {
  std::vector<RoomEntry> entries;
};
struct PlayerRecord {
  std::uint32_t actor = 0;
  std::string nickname;
};
struct JoinedRoomMsg {
  std::string name;
  std::uint8_t max_players = 0;
  bool visible = true, open = true;
  std::uint32_t my_actor = 0, master_actor = 0;
  std::vector<PlayerRecord> players;  // join order
  std::int32_t level = -1;            // -1: the master has loaded no level yet
  std::string rejoin_token;           // proves the seat is ours on a rejoin; empty: no rejoin
};
struct OpFailedMsg {
  Op op = Op::JoinRoom;
  std::int16_t code = 0;
  std::string message;
};
struct LeftRoomMsg {};
struct PlayerEnteredMsg {
  PlayerRecord player;
};
struct PlayerLeftMsg {
  std::uint32_t actor = 0;
};
struct MasterChangedMsg {
  std::uint32_t actor = 0;
};
struct NicknameChangedMsg {
  std::uint32_t actor = 0;
  std::string nickname;
};
struct LevelLoadMsg {
  std::int32_t level = 0;
};
struct InstantiatedMsg {
  std::uint32_t owner = 0;
  std::string template_name;
  std::uint32_t view_id = 0;
  Vec3 pos;
  Quat rot;
  Values data;
  bool room_object = false;
};
struct DestroyedMsg {
  std::uint32_t view_id = 0;
};
struct RpcCallMsg {
  std::uint32_t sender = 0;
  std::uint32_t view_id = 0;
  std::string method;
  Values args;
};
struct StreamDataMsg {
  std::uint32_t sender = 0;
  std::uint32_t view_id = 0;
  Values values;
};
// The server kept something of the sender's from the room: an instantiation (nobody else
// got it) or a buffered call (it went live, but later joiners will not replay it).
// A player's link dropped; its seat and objects are kept for the rejoin time. Its avatar
// is frozen meanwhile.
struct PlayerInactiveMsg {
  std::uint32_t actor = 0;
};
struct PlayerActiveMsg {
  std::uint32_t actor = 0;
};
// After a rejoin's replay: every object that is still there has been sent.
struct RoomSyncedMsg {};
// A room object changed hands (its owner left or dropped): `owner` streams and destroys it now.
struct OwnerChangedMsg {
  std::uint32_t view_id = 0;
  std::uint32_t owner = 0;
};
// The server has the owner's stream of `tick` for the view: the owner may leave out what
// did not change since it. Unreliable, like the streams.
struct StreamAckMsg {
  std::uint32_t view_id = 0;
  std::uint8_t tick = 0;
};
// Cluster mode: the room lives on another node. The client connects to `address`
// ("host:port"), says hello and sends JoinRoom{room, ticket} there, by itself; `op` is the
// request this answers (JoinRoom or JoinRandom), so a failure there is reported as its own.
struct RedirectMsg {
  Op op = Op::JoinRoom;
  std::string address;
  std::string room;
  std::string ticket;  // empty: none (a join by name claims its place on arrival)
};
// To lobby members when the shared room directory goes away or comes back; the list
// stays as it was last seen meanwhile. Never sent by a server without one.
struct DirectoryStatusMsg {
  bool available = true;
};
// A line from the server's operator to every player (shown as a system line in the room chat).
struct ServerNoticeMsg {
  std::string text;
};
// A voice frame of `sender` (stamped by the server), relayed on the voice channel.
struct VoiceDataMsg {
  std::uint32_t sender = 0;
  std::uint16_t seq = 0;
  std::vector<std::uint8_t> frame;
};
struct RefusedMsg {
  RefusedWhat what = RefusedWhat::Instantiate;
  std::uint32_t view_id = 0;
  std::int16_t code = 0;
  std::string message;
};

using ClientMessage = std::variant<HelloMsg, JoinLobbyMsg, LeaveLobbyMsg, CreateRoomMsg, JoinRoomMsg, JoinRandomMsg,
                                   LeaveRoomMsg, SetNicknameMsg, LoadLevelMsg, InstantiateMsg, DestroyMsg, RpcMsg,
                                   StreamMsg, RejoinMsg, VoiceMsg, KickPlayerMsg>;
using ServerMessage =
    std::variant<WelcomeMsg, DroppedMsg, LobbyJoinedMsg, RoomListMsg, JoinedRoomMsg, OpFailedMsg, LeftRoomMsg,
                 PlayerEnteredMsg, PlayerLeftMsg, MasterChangedMsg, NicknameChangedMsg, LevelLoadMsg, InstantiatedMsg,
                 DestroyedMsg, RpcCallMsg, StreamDataMsg, RefusedMsg, PlayerInactiveMsg, PlayerActiveMsg, RoomSyncedMsg,
                 OwnerChangedMsg, StreamAckMsg, RedirectMsg, DirectoryStatusMsg, VoiceDataMsg, ServerNoticeMsg>;

struct DecodeError {
  std::string what;  // names the field or the fault: "RpcMsg.method: string over limit"
};

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Encoding appends to `out` (cleared first), so a caller can reuse one buffer.
void encode(const ClientMessage& msg, Bytes& out);
void encode(const ServerMessage& msg, Bytes& out);
inline Bytes encode(const ClientMessage& msg) {
  Bytes b;
  encode(msg, b);
  return b;
}
inline Bytes encode(const ServerMessage& msg) {
  Bytes b;
  encode(msg, b);
  return b;
}

// A client->server type number on the server side, or a server->client one on the client,
// is a decode error: each side accepts only what the other side may send.
Expected<ClientMessage, DecodeError> decode_client(ByteView bytes);
Expected<ServerMessage, DecodeError> decode_server(ByteView bytes);

// ---- a remote call relayed as it came ------------------------------------------------------
// The server relays a call's arguments unchanged, so it checks them completely but does not
// build them: decode_rpc accepts exactly the bytes decode_client accepts as an RpcMsg, and
// keeps the method and the argument list as views into those bytes. encode_rpc_call writes
// the relayed call around them, byte for byte what encoding the decoded RpcCallMsg gives
// (the value encoding has one form per value).
struct RpcView {
  std::uint32_t view_id = 0;
  std::string_view method;  // into the decoded bytes
  Target target = Target::All;
  bool buffered = false;
  ByteView args;                   // the encoded argument list, its count first, into the decoded bytes
  std::uint32_t arg_count = 0;     // values in it
  std::size_t longest_string = 0;  // bytes of its longest string value (0: none)
};
Expected<RpcView, DecodeError> decode_rpc(ByteView bytes);
void encode_rpc_call(std::uint32_t sender, const RpcView& call, Bytes& out);

// ---- chat service ------------------------------------------------------------------------
// The chat service (services/chat_server.hpp, docs/chat.md) speaks on its own port with the
// same codec and version: client messages are typed from 128, server messages from 160, so
// a chat message sent to the room server (or the reverse) is an unknown type, not a misread.
struct ChatHelloMsg {
  std::uint16_t protocol = kProtocolVersion;
  std::string app_id, app_version, user_id, nickname, region;
};
struct ChatSubscribeMsg {
  std::string channel;
  std::uint32_t last_id = 0;  // replay only messages after this id (0: from the oldest kept)
  std::int32_t history = -1;  // at most this many of those, newest kept; -1: all kept
};
struct ChatUnsubscribeMsg {
  std::string channel;
};
// No sender field: the server stamps the connection's own user id.
struct ChatPublishMsg {
  std::string channel;
  std::string text;
};
struct ChatPrivateMsg {
  std::string to_user;
  std::string text;
};

struct ChatWelcomeMsg {
  std::uint16_t protocol = kProtocolVersion;
  std::uint32_t connection_id = 0;  // the service's own id for this connection
  std::string display_name;         // the nickname, or "Player<id>" for an empty one
  std::uint16_t max_text_bytes = 0;
};
struct ChatLine {
  std::uint32_t id = 0;  // per channel, from 1
  std::string sender;    // user id
  std::string sender_name;
  std::string text;
  friend bool operator==(const ChatLine&, const ChatLine&) = default;
};
struct ChatSubscribedMsg {
  std::string channel;
  std::vector<std::string> subscribers;  // display names, this one included
};
struct ChatUnsubscribedMsg {
  std::string channel;
};
struct ChatMessagesMsg {  // a replay on subscribe, or one live line
  std::string channel;
  std::vector<ChatLine> lines;  // oldest first
};
struct ChatPrivateInMsg {
  ChatLine line;  // id 0
  std::string to_user;
};
struct ChatUserSubscribedMsg {
  std::string channel;
  std::string user;  // display name
};
struct ChatUserUnsubscribedMsg {
  std::string channel;
  std::string user;
};
enum class ChatOp : std::uint8_t { Connect = 1, Subscribe = 2, Publish = 3, Private = 4 };
struct ChatErrorMsg {
  ChatOp op = ChatOp::Publish;
  std::int16_t code = 0;  // code:: values; kRateLimited for a publish over the rate
  std::string channel;
  std::string message;
};

inline constexpr std::size_t kMaxChatLines = 256;  // lines in one messages message

using ChatClientMessage =
    std::variant<ChatHelloMsg, ChatSubscribeMsg, ChatUnsubscribeMsg, ChatPublishMsg, ChatPrivateMsg>;
using ChatServerMessage =
    std::variant<ChatWelcomeMsg, ChatSubscribedMsg, ChatUnsubscribedMsg, ChatMessagesMsg, ChatPrivateInMsg,
                 ChatUserSubscribedMsg, ChatUserUnsubscribedMsg, ChatErrorMsg, DroppedMsg>;
inline constexpr std::uint8_t kChatClientBase = 128;
inline constexpr std::uint8_t kChatServerBase = 160;

void encode(const ChatClientMessage& msg, Bytes& out);
void encode(const ChatServerMessage& msg, Bytes& out);
inline Bytes encode(const ChatClientMessage& msg) {
  Bytes b;
  encode(msg, b);
  return b;
}
inline Bytes encode(const ChatServerMessage& msg) {
  Bytes b;
  encode(msg, b);
  return b;
}
Expected<ChatClientMessage, DecodeError> decode_chat_client(ByteView bytes);
Expected<ChatServerMessage, DecodeError> decode_chat_server(ByteView bytes);

// The type byte of an encoded message, or 0 for an empty one. Lets a caller classify without
// decoding (rate limits, logs).
inline std::uint8_t peek_type(ByteView bytes) { return bytes.empty() ? 0 : bytes[0]; }

}  // namespace hw::net
