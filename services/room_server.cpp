#include "services/room_server.hpp"

#include <algorithm>
#include <cctype>
#include <random>
#include <tuple>

#include "net/view_ids.hpp"
#include "services/printable.hpp"

namespace hw::services {

using namespace hw::net;

namespace {

std::string random_token() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device rd;
  std::string t;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t v = rd();
    for (int k = 0; k < 8; ++k) t += kHex[(v >> (4 * k)) & 15];
  }
  return t;
}

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

const char* msg_name(const ClientMessage& m) {
  static constexpr const char* kNames[] = {
      "Hello",     "JoinLobby",   "LeaveLobby", "CreateRoom", "JoinRoom", "JoinRandom", "LeaveRoom", "SetNickname",
      "LoadLevel", "Instantiate", "Destroy",    "Rpc",        "Stream",   "Rejoin",     "Voice",     "KickPlayer"};
  return kNames[m.index()];
}
}  // namespace

RoomServer::RoomServer(ServerTransport& transport, RoomDirectory& directory, RoomServerSettings settings, Logger log)
    : transport_(transport), directory_(directory), settings_(std::move(settings)), log_(std::move(log)) {
  auto cap = [](std::size_t v, std::size_t max) { return std::min(v, max); };
  // The sender the server adds to a relayed call or instantiation must still fit.
  std::size_t told = settings_.max_message_bytes > settings_.message_headroom_bytes
                         ? settings_.max_message_bytes - settings_.message_headroom_bytes
                         : settings_.max_message_bytes / 2;
  limits_.max_message_bytes = static_cast<std::uint16_t>(cap(told, 65535));
  limits_.max_string_value_bytes =
      static_cast<std::uint16_t>(cap(settings_.max_string_value_bytes, WireLimits::kMaxString));
  limits_.max_values = static_cast<std::uint8_t>(cap(settings_.max_values, WireLimits::kMaxValues));
  limits_.max_method_bytes = static_cast<std::uint8_t>(cap(settings_.max_method_bytes, 255));
  limits_.max_template_bytes = static_cast<std::uint8_t>(cap(settings_.max_template_bytes, 255));
  limits_.max_nickname_bytes = static_cast<std::uint8_t>(cap(settings_.max_nickname_bytes, 255));
  limits_.max_room_name_bytes = static_cast<std::uint8_t>(cap(settings_.max_room_name_bytes, 255));
  limits_.rejoin_ttl_s = static_cast<std::uint16_t>(std::clamp(settings_.rejoin_ttl_s, 0.0, 65535.0));
  server_lines_ = LogThrottle(settings_.server_lines_per_s, settings_.server_line_burst, 0);
}

RoomServer::~RoomServer() {
  for (auto& [name, room] : rooms_) directory_.release(name, settings_.server_id);
}

RoomServerStats RoomServer::stats() const {
  RoomServerStats s = stats_;
  s.peers = peers_.size();
  s.rooms = rooms_.size();
  for (const auto& [name, room] : rooms_) s.buffered_bytes += room->buffer_bytes;
  for (const auto& [id, p] : peers_) {
    s.queued_bytes += transport_.queued_bytes(id);
    if (p.room) ++s.players;
  }
  return s;
}

std::string RoomServer::who(const Peer& p) const {
  std::string s = p.address;
  if (!p.nickname.empty()) s += " '" + printable(p.nickname) + "'";
  if (p.room) s += " in room '" + printable(p.room->name) + "' as actor " + std::to_string(p.actor);
  return s;
}

// ---- tick -------------------------------------------------------------------------------------
void RoomServer::tick(double now_s, int wait_ms) {
  now_s_ = now_s;
  transport_.service(*this, wait_ms);
  directory_.poll(now_s);
  handle_held();
  periodic(now_s);
  transport_.flush();
}

RoomServer::Peer* RoomServer::answer_for(PeerId id) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second.dropping) return nullptr;
  it->second.waiting = false;
  if (!it->second.held.empty()) answered_.push_back(id);
  return &it->second;
}

// What a peer sent while its request waited for the directory, in the order it came.
void RoomServer::handle_held() {
  while (!answered_.empty()) {
    std::vector<PeerId> ids;
    ids.swap(answered_);
    for (PeerId id : ids) {
      for (auto it = peers_.find(id);
           it != peers_.end() && !it->second.dropping && !it->second.waiting && !it->second.held.empty();
           it = peers_.find(id)) {
        auto [channel, bytes] = std::move(it->second.held.front());
        it->second.held.pop_front();
        if (peek_type(bytes) == static_cast<std::uint8_t>(MsgType::Rpc)) {  // as on_receive relays it
          auto call = decode_rpc(bytes);
          if (!call) {
            drop(id, it->second, code::kMalformed, "malformed message: " + call.error().what);
            break;
          }
          on_rpc(it->second, *call);
          continue;
        }
        auto msg = decode_client(bytes);
        if (!msg) {
          drop(id, it->second, code::kMalformed, "malformed message: " + msg.error().what);
          break;
        }
        if (std::holds_alternative<VoiceMsg>(*msg)) {  // only the voice channel carries voice, and it is not held
          refuse(it->second, "Voice on channel " + std::to_string(channel));
          continue;
        }
        handle(id, it->second, *msg, channel);
      }
    }
  }
}

void RoomServer::check_directory() {
  bool up = directory_.available();
  if (up == directory_available_) return;
  directory_available_ = up;
  if (up) log_.info(logcat::room_server, "room directory available again");
  else log_.warning(logcat::room_server, "room directory unavailable: rooms here play on; no creates or random joins");
  scratch_peers_.clear();
  for (auto& [id, p] : peers_)
    if (p.in_lobby && !p.dropping) scratch_peers_.push_back(id);
  encode(ServerMessage(DirectoryStatusMsg{up}), scratch_);
  send_to(scratch_peers_, kChannelControl, scratch_, "directory status");
}

void RoomServer::periodic(double now_s) {
  check_directory();
  if (now_s >= next_lobby_s_) {
    next_lobby_s_ = now_s + settings_.lobby_update_interval_s;
    send_room_lists(false, 0);
  }
  if (now_s >= next_sweep_s_) {
    next_sweep_s_ = now_s + 1.0;
    std::vector<PeerId> late, idle;
    for (auto& [id, p] : peers_) {
      if (p.dropping) continue;
      if (!p.welcomed && now_s - p.connected_s > settings_.hello_timeout_s) late.push_back(id);
      else if (p.welcomed && !p.room && !p.in_lobby &&
               now_s - p.last_heard_s > settings_.idle_timeout_s * (p.joined ? 10 : 1))
        idle.push_back(id);
    }
    for (PeerId id : late) drop(id, peers_.at(id), code::kProtocolViolation, "no hello in time", 0);
    for (PeerId id : idle)
      drop(id, peers_.at(id), code::kIdle,
           "idle in no room or lobby for " + std::to_string(static_cast<int>(now_s - peers_.at(id).last_heard_s)) +
               " s");
    expire_seats(now_s);
    std::erase_if(connects_by_address_, [&](const auto& kv) { return kv.second.full(now_s); });
    std::erase_if(bytes_by_address_, [&](const auto& kv) { return kv.second.full(now_s); });
    for (auto& [id, p] : peers_) p.address_bytes = nullptr;  // found again at its next message
  }
  // A peer that does not take what it is sent must not make the server hold it.
  if (now_s >= next_queue_check_s_) {
    next_queue_check_s_ = now_s + 0.25;
    std::vector<PeerId> ids;
    for (auto& [id, p] : peers_)
      if (!p.dropping) ids.push_back(id);
    for (PeerId id : ids)
      if (auto it = peers_.find(id); it != peers_.end()) over_queue(id, it->second, 0);
  }
  if (now_s >= next_summary_s_) {
    next_summary_s_ = now_s + settings_.log_summary_interval_s;
    std::uint64_t held = server_lines_.take_suppressed();
    for (auto& [id, p] : peers_) held += p.refusal_lines.take_suppressed();
    std::uint64_t refused_connects = transport_.stats().refused_connects;
    std::string text;
    if (held > 0) text += std::to_string(held) + " log lines held back";
    if (refused_connects > refused_connects_seen_)
      text += (text.empty() ? "" : "; ") + std::to_string(refused_connects - refused_connects_seen_) +
              " connection attempts refused before a slot (no valid cookie or handshakes full)";
    if (unsummed_send_failures_ > 0)
      text += (text.empty() ? "" : "; ") + std::to_string(unsummed_send_failures_) + " messages not queued";
    refused_connects_seen_ = refused_connects;
    unsummed_send_failures_ = 0;
    if (!text.empty())
      log_.warning(logcat::room_server,
                   "in the last " + std::to_string(static_cast<int>(settings_.log_summary_interval_s)) + " s: " + text);
  }
}

void RoomServer::log_line(LogLevel level, const std::string& text) {
  if (server_lines_.allow(now_s_)) log_.write(level, logcat::room_server, text);
}

void RoomServer::shutdown() {
  std::vector<PeerId> ids;
  for (auto& [id, p] : peers_)
    if (!p.dropping) ids.push_back(id);
  for (PeerId id : ids) drop(id, peers_.at(id), code::kShuttingDown, "server shutting down");
  transport_.flush();
}

// ---- transport events -------------------------------------------------------------------------
void RoomServer::on_connect(PeerId id, const std::string& address) {
  auto [it, fresh] = connects_by_address_.try_emplace(address, settings_.connects_per_address_per_s,
                                                      settings_.connect_burst_per_address, now_s_);
  if (!it->second.take(now_s_)) {
    log_line(LogLevel::Info, "refused connection from " + address + ": too many attempts per second");
    transport_.disconnect(id);
    return;
  }
  Peer p;
  p.address = address;
  p.connected_s = now_s_;
  p.last_heard_s = now_s_;
  // Told at its hello, within the bytes of the hello, so a full server still answers.
  p.full = peers_.size() >= settings_.max_peers;
  p.bucket = TokenBucket(settings_.messages_per_s, settings_.message_burst, now_s_);
  p.byte_bucket = TokenBucket(settings_.bytes_per_s, settings_.byte_burst, now_s_);
  p.voice_frames = TokenBucket(settings_.voice_frames_per_s, settings_.voice_frame_burst, now_s_);
  p.voice_bytes = TokenBucket(settings_.voice_bytes_per_s, settings_.voice_byte_burst, now_s_);
  p.refusal_lines = LogThrottle(settings_.refusal_lines_per_s, settings_.refusal_line_burst, now_s_);
  peers_.emplace(id, std::move(p));
}

void RoomServer::on_disconnect(PeerId id, bool goodbye) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  if (!it->second.dropping) {
    if (it->second.room && !goodbye && settings_.rejoin_ttl_s > 0) {
      keep_seat(id, it->second);
    } else {
      if (it->second.welcomed) log_line(LogLevel::Info, "left: " + who(it->second) + " (disconnected)");
      leave_room(id, it->second);
    }
  }
  peers_.erase(it);
}

void RoomServer::on_receive(PeerId id, std::uint8_t channel, ByteView bytes) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second.dropping) return;
  Peer& p = it->second;
  ++stats_.messages_in;
  p.last_heard_s = now_s_;
  if (!p.welcomed) p.bytes_in_before_welcome += bytes.size();
  if (bytes.size() > limits_.max_message_bytes) {
    drop(id, p, code::kMalformed, "message of " + std::to_string(bytes.size()) + " bytes over the limit");
    return;
  }
  if (!p.bucket.take(now_s_)) {
    drop(id, p, code::kRateLimited,
         "over " + std::to_string(static_cast<int>(settings_.messages_per_s)) + " messages per second");
    return;
  }
  auto cost = static_cast<double>(bytes.size());
  if (!p.byte_bucket.take(now_s_, cost)) {
    drop(id, p, code::kRateLimited,
         "over " + std::to_string(static_cast<int>(settings_.bytes_per_s)) + " bytes per second");
    return;
  }
  if (!p.address_bytes)
    p.address_bytes =
        &bytes_by_address_.try_emplace(p.address, settings_.address_bytes_per_s, settings_.address_byte_burst, now_s_)
             .first->second;
  if (!p.address_bytes->take(now_s_, cost)) {
    drop(id, p, code::kRateLimited,
         "its address over " + std::to_string(static_cast<int>(settings_.address_bytes_per_s)) + " bytes per second");
    return;
  }
  if (p.waiting) {
    if (channel != kChannelControl) return;  // a stream before its room exists goes nowhere anyway
    if (p.held.size() >= settings_.max_held_messages) {
      drop(id, p, code::kProtocolViolation,
           "over " + std::to_string(settings_.max_held_messages) + " messages while its room request waited");
      return;
    }
    p.held.emplace_back(channel, Bytes(bytes.begin(), bytes.end()));
    return;
  }
  if (peek_type(bytes) == static_cast<std::uint8_t>(MsgType::Rpc)) {
    // Most of what a room sends: checked whole, but relayed without building its arguments.
    auto call = decode_rpc(bytes);
    if (!call) {
      drop(id, p, code::kMalformed, "malformed message: " + call.error().what);
      return;
    }
    if (channel == kChannelVoice) {
      refuse(p, "Rpc on channel " + std::to_string(channel));
      return;
    }
    if (!p.welcomed) {
      drop(id, p, code::kProtocolViolation, "Rpc before hello", 0);
      return;
    }
    on_rpc(p, *call);
    return;
  }
  auto msg = decode_client(bytes);
  if (!msg) {
    drop(id, p, code::kMalformed, "malformed message: " + msg.error().what);
    return;
  }
  if ((channel == kChannelVoice) != std::holds_alternative<VoiceMsg>(*msg)) {
    // The voice channel carries voice frames only, and they travel on it alone.
    refuse(p, std::string(msg_name(*msg)) + " on channel " + std::to_string(channel));
    return;
  }
  if (!p.welcomed) {
    if (auto* hello = std::get_if<HelloMsg>(&*msg)) on_hello(id, p, *hello, p.bytes_in_before_welcome);
    else drop(id, p, code::kProtocolViolation, std::string(msg_name(*msg)) + " before hello", 0);
    return;
  }
  handle(id, p, *msg, channel);
}

// ---- messages ---------------------------------------------------------------------------------
void RoomServer::handle(PeerId id, Peer& p, ClientMessage& msg, std::uint8_t channel) {
  std::visit(Overloaded{[&](HelloMsg&) { drop(id, p, code::kProtocolViolation, "second hello"); },
                        [&](JoinLobbyMsg&) {
                          if (p.room) {
                            refuse(p, "join lobby while in a room");
                            return;
                          }
                          if (over_queue(id, p, lobby_snapshot_.size() * (settings_.max_room_name_bytes + 8))) return;
                          send_room_lists(false, 0);  // bring existing members up to date first
                          p.in_lobby = true;
                          p.joined = true;
                          send(id, LobbyJoinedMsg{});
                          if (!directory_available_) send(id, DirectoryStatusMsg{false});
                          send_room_lists(true, id);
                        },
                        [&](LeaveLobbyMsg&) { p.in_lobby = false; }, [&](CreateRoomMsg& m) { on_create(id, p, m); },
                        [&](JoinRoomMsg& m) { on_join(id, p, m.name, m.ticket, Op::JoinRoom); },
                        [&](JoinRandomMsg&) { on_join_random(id, p); },
                        [&](LeaveRoomMsg&) {
                          // Idempotent: a leave that crossed a failed join still gets its answer.
                          if (p.room) {
                            log_line(LogLevel::Info, "left: " + who(p));
                            leave_room(id, p);
                          }
                          send(id, LeftRoomMsg{});
                        },
                        [&](SetNicknameMsg& m) {
                          if (m.nickname.size() > settings_.max_nickname_bytes) {
                            drop(id, p, code::kInvalidArgument,
                                 "nickname over " + std::to_string(settings_.max_nickname_bytes) + " bytes");
                            return;
                          }
                          if (has_control_characters(m.nickname)) {
                            refuse(p, "nickname with control characters '" + printable(m.nickname) + "'");
                            return;
                          }
                          if (ban_on(banned_nicknames_, m.nickname)) {
                            drop(id, p, code::kBanned, "Nickname banned");
                            return;
                          }
                          p.nickname = m.nickname;
                          if (p.room) send_others(*p.room, id, NicknameChangedMsg{p.actor, p.nickname});
                        },
                        [&](LoadLevelMsg& m) {
                          if (!p.room || p.room->master != p.actor) {
                            refuse(p, "level load from a client that is not the master");
                            return;
                          }
                          p.room->level = m.level;
                          send_others(*p.room, id, LevelLoadMsg{m.level});
                        },
                        [&](InstantiateMsg& m) { on_instantiate(p, m); }, [&](DestroyMsg& m) { on_destroy(p, m); },
                        // Calls never get here: they are relayed from their bytes (decode_rpc).
                        [&](RpcMsg&) {}, [&](StreamMsg& m) { on_stream(id, p, m); },
                        [&](RejoinMsg& m) { on_rejoin(id, p, m); }, [&](VoiceMsg& m) { on_voice(p, m); },
                        [&](KickPlayerMsg& m) { on_kick(id, p, m); }},
             msg);
  (void)channel;
}

void RoomServer::on_hello(PeerId id, Peer& p, const HelloMsg& m, std::size_t request_bytes) {
  if (m.protocol != kProtocolVersion) {
    log_line(LogLevel::Info, "refused " + p.address + ": protocol " + std::to_string(m.protocol));
    drop(id, p, code::kVersionMismatch, "protocol " + std::to_string(kProtocolVersion) + " required", request_bytes);
    return;
  }
  if (m.app_id != settings_.app_id) {
    log_line(LogLevel::Info, "refused " + p.address + ": application id '" + printable(m.app_id) + "'");
    drop(id, p, code::kAppMismatch, "unknown application", request_bytes);
    return;
  }
  if (!settings_.app_version.empty() && m.app_version != settings_.app_version) {
    log_line(LogLevel::Info, "refused " + p.address + ": application version '" + printable(m.app_version) + "'");
    drop(id, p, code::kVersionMismatch, "version " + settings_.app_version + " required", request_bytes);
    return;
  }
  if (m.nickname.size() > settings_.max_nickname_bytes) {
    drop(id, p, code::kInvalidArgument, "nickname too long", request_bytes);
    return;
  }
  if (has_control_characters(m.nickname)) {
    drop(id, p, code::kInvalidArgument, "nickname with control characters", request_bytes);
    return;
  }
  if (p.full) {
    drop(id, p, code::kServerFull, "server full", request_bytes);
    return;
  }
  const Ban* ban = ban_on(banned_addresses_, p.address);
  if (!ban) ban = ban_on(banned_nicknames_, m.nickname);
  if (ban) {
    log_line(LogLevel::Info, "refused " + p.address + " '" + printable(m.nickname) + "': banned");
    drop(id, p, code::kBanned,
         "Banned for " + std::to_string(static_cast<int>(ban->until_s - now_s_) / 60 + 1) + " min" +
             (ban->reason.empty() ? "" : ": " + ban->reason),
         request_bytes);
    return;
  }
  p.welcomed = true;
  p.nickname = m.nickname;
  p.bot = m.bot;
  log_.debug(logcat::room_server, "welcomed " + p.address);
  send(id, WelcomeMsg{kProtocolVersion, limits_});
}

bool RoomServer::valid_name(std::string_view s, std::size_t cap) const {
  if (s.empty() || s.size() > cap) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool RoomServer::valid_values(const Values& vs) const {
  // Limits the count here and string lengths below; values of other types have no size check.
  if (vs.size() > settings_.max_values) return false;
  for (const Value& v : vs)
    if (auto* s = std::get_if<std::string>(&v); s && s->size() > settings_.max_string_value_bytes) return false;
  return true;
}

void RoomServer::on_create(PeerId id, Peer& p, const CreateRoomMsg& m) {
  if (p.room) {
    fail(id, Op::CreateRoom, code::kInvalidOperation, "Already in a room");
    return;
  }
  if (!valid_name(m.name, settings_.max_room_name_bytes)) {
    fail(id, Op::CreateRoom, code::kInvalidArgument,
         "Room name must be 1 to " + std::to_string(settings_.max_room_name_bytes) + " printable bytes");
    return;
  }
  if (m.max_players < 1 || m.max_players > settings_.max_players_per_room) {
    fail(id, Op::CreateRoom, code::kInvalidArgument,
         "Maximum players must be 1 to " + std::to_string(settings_.max_players_per_room));
    return;
  }
  if (rooms_.size() + creating_.size() >= settings_.max_rooms) {
    log_line(LogLevel::Info, "refused room '" + printable(m.name) + "' for " + who(p) + ": room limit reached");
    fail(id, Op::CreateRoom, code::kServerFull, "Server is full");
    return;
  }
  if (rooms_.contains(m.name) || creating_.contains(m.name)) {
    fail(id, Op::CreateRoom, code::kRoomNameTaken, "A room with this name already exists");
    return;
  }
  // The creator's place counts from the claim on, so no random join elsewhere takes it.
  DirectoryEntry entry{m.name, settings_.server_id, 1, m.max_players, m.visible, m.open, 0, settings_.public_address};
  creating_.emplace(m.name, 0);
  p.waiting = true;
  std::weak_ptr<int> alive = alive_;
  directory_.claim(entry, [this, alive, id, m](DirectoryResult result) {
    if (alive.expired()) return;
    creating_.erase(m.name);
    Peer* pp = answer_for(id);
    if (!pp) {
      if (result == DirectoryResult::Ok) directory_.release(m.name, settings_.server_id);
      return;
    }
    if (result == DirectoryResult::Taken) {
      fail(id, Op::CreateRoom, code::kRoomNameTaken, "A room with this name already exists");
      return;
    }
    if (result != DirectoryResult::Ok) {
      fail(id, Op::CreateRoom, code::kDirectoryUnavailable, "Room directory unavailable");
      return;
    }
    auto room = std::make_unique<Room>();
    room->name = m.name;
    room->max_players = m.max_players;
    room->visible = m.visible;
    room->open = m.open;
    room->created = next_room_seq_++;
    Room& r = *room;
    rooms_.emplace(m.name, std::move(room));
    log_line(LogLevel::Info,
             "room created: '" + printable(m.name) + "' by " + who(*pp) + (m.visible ? "" : " (hidden)"));
    enter_room(id, *pp, r);
  });
}

void RoomServer::on_join(PeerId id, Peer& p, const std::string& name, const std::string& ticket, Op op) {
  if (p.room) {
    fail(id, op, code::kInvalidOperation, "Already in a room");
    return;
  }
  if (auto it = rooms_.find(name); it != rooms_.end()) {
    admit(id, p, *it->second, ticket, op);
    return;
  }
  // Not here: another node may hold it.
  p.waiting = true;
  std::weak_ptr<int> alive = alive_;
  directory_.find(name, [this, alive, id, name, ticket, op](DirectoryResult result, const DirectoryEntry& e) {
    if (alive.expired()) return;
    Peer* pp = answer_for(id);
    if (!pp) return;
    if (result == DirectoryResult::Unavailable) {
      fail(id, op, code::kDirectoryUnavailable, "Room directory unavailable");
      return;
    }
    if (result == DirectoryResult::Ok && e.server_id != settings_.server_id && !e.address.empty()) {
      redirect(id, op, e, ticket);
      return;
    }
    if (auto it = rooms_.find(name); it != rooms_.end() && !pp->room) {
      admit(id, *pp, *it->second, ticket, op);
      return;
    }
    fail(id, op, code::kRoomNotFound, "Game does not exist");
  });
}

void RoomServer::admit(PeerId id, Peer& p, Room& r, const std::string& ticket, Op op) {
  if (!r.open) {
    fail(id, op, code::kRoomClosed, "Game closed");
    return;
  }
  if (auto it = r.removed_until.find(p.address); it != r.removed_until.end()) {
    if (it->second > now_s_) {
      fail(id, op, code::kRemovedFromRoom, "You were removed from this room");
      return;
    }
    r.removed_until.erase(it);
  }
  // A bot's seat is handed over only to a joiner that then gets in.
  bool full = static_cast<int>(r.members.size()) >= r.max_players;
  if (full && !make_room_for(id, p, r, /*dry_run=*/true)) {
    fail(id, op, code::kRoomFull, "Game full");
    return;
  }
  ++r.admitting;
  p.waiting = true;
  std::weak_ptr<int> alive = alive_;
  std::string name = r.name;
  directory_.take_place(name, settings_.server_id, ticket, [this, alive, id, name, op](DirectoryResult result) {
    if (alive.expired()) return;
    auto it = rooms_.find(name);
    Room* room = it == rooms_.end() ? nullptr : it->second.get();
    if (room && room->admitting > 0) --room->admitting;
    Peer* pp = answer_for(id);
    if (!pp) {
      if (room && result == DirectoryResult::Ok) publish_room(*room);  // the place it took is free again
      return;
    }
    if (!room || pp->room) {
      fail(id, op, code::kRoomNotFound, "Game does not exist");
      return;
    }
    seat(id, *pp, *room, op, result);
  });
}

// Without the directory's count (an unlisted room, or the store out of reach) the room's
// own count decides: the rooms here play on while the store is away.
void RoomServer::seat(PeerId id, Peer& p, Room& r, Op op, DirectoryResult place) {
  bool took = place == DirectoryResult::Ok;
  auto give_back = [&] {
    if (took) publish_room(r);
  };
  if (!r.open) {
    fail(id, op, code::kRoomClosed, "Game closed");
    give_back();
    return;
  }
  // Full counts the places held for players on their way from other nodes.
  bool full = static_cast<int>(r.members.size()) >= r.max_players || place == DirectoryResult::Full;
  if (full && !make_room_for(id, p, r, /*dry_run=*/true)) {
    fail(id, op, code::kRoomFull, "Game full");
    give_back();
    return;
  }
  if (over_queue(id, p, r.buffer_bytes)) {
    give_back();
    return;
  }
  if (full) make_room_for(id, p, r);
  enter_room(id, p, r);
}

void RoomServer::redirect(PeerId id, Op op, const DirectoryEntry& e, const std::string& ticket) {
  log_line(LogLevel::Info, "sent " + who(peers_.at(id)) + " to room '" + printable(e.name) + "' on " + e.address);
  send(id, RedirectMsg{op, e.address, e.name, ticket});
}

bool RoomServer::make_room_for(PeerId id, const Peer& p, Room& r, bool dry_run) {
  if (p.bot) return false;
  for (const Member& m : r.members) {
    if (!m.peer || m.peer == id) continue;
    auto it = peers_.find(m.peer);
    if (it == peers_.end() || !it->second.bot) continue;
    if (dry_run) return true;
    PeerId bot_id = m.peer;
    Peer& bot = it->second;
    log_line(LogLevel::Info, "seat handed over: " + who(bot) + " leaves for " + who(p));
    leave_room(bot_id, bot);
    send(bot_id, LeftRoomMsg{});
    return true;
  }
  return false;
}

void RoomServer::on_join_random(PeerId id, Peer& p) {
  if (p.room) {
    fail(id, Op::JoinRandom, code::kInvalidOperation, "Already in a room");
    return;
  }
  p.waiting = true;
  std::weak_ptr<int> alive = alive_;
  directory_.claim_place(settings_.server_id, [this, alive, id](DirectoryResult result, const DirectoryEntry& e,
                                                                const std::string& ticket) {
    if (alive.expired()) return;
    Peer* pp = answer_for(id);
    if (!pp) return;  // a place it held runs out by itself
    if (pp->room) {
      fail(id, Op::JoinRandom, code::kInvalidOperation, "Already in a room");
      return;
    }
    if (result == DirectoryResult::Unavailable) {
      fail(id, Op::JoinRandom, code::kDirectoryUnavailable, "Room directory unavailable");
      return;
    }
    if (result == DirectoryResult::Ok) {
      if (e.server_id != settings_.server_id && !e.address.empty()) {
        redirect(id, Op::JoinRandom, e, ticket);
        return;
      }
      auto it = rooms_.find(e.name);
      if (it != rooms_.end() && static_cast<int>(it->second->members.size()) < it->second->max_players) {
        admit(id, *pp, *it->second, ticket, Op::JoinRandom);
        return;
      }
    }
    // Every open room is full: a human takes a bot's seat in the oldest room here that has one.
    Room* best = nullptr;
    for (auto& [name, room] : rooms_)
      if (room->visible && room->open && (!best || room->created < best->created) &&
          make_room_for(id, *pp, *room, /*dry_run=*/true))
        best = room.get();
    if (best) {
      if (over_queue(id, *pp, best->buffer_bytes)) return;
      make_room_for(id, *pp, *best);
      enter_room(id, *pp, *best);
      return;
    }
    fail(id, Op::JoinRandom, code::kNoRandomMatch, "No match found");
  });
}

void RoomServer::enter_room(PeerId id, Peer& p, Room& r) {
  p.in_lobby = false;
  p.joined = true;
  p.room = &r;
  p.actor = r.next_actor++;
  if (r.master == 0) r.master = p.actor;
  std::string token = settings_.rejoin_ttl_s > 0 ? random_token() : std::string();
  r.members.push_back(Member{id, p.actor, token, p.nickname, 0});
  rebuild_peers(r);
  send_room_state(id, r, p.actor, token);
  send_others(r, id, PlayerEnteredMsg{PlayerRecord{p.actor, p.nickname}});
  publish_room(r);
  log_line(LogLevel::Info,
           "joined: " + who(p) + " (" + std::to_string(r.members.size()) + "/" + std::to_string(r.max_players) + ")");
}

// The joined-room message, the replay in the order it was sent (on the same reliable
// channel, so it arrives after the joined message), and which seats wait for a rejoin.
void RoomServer::send_room_state(PeerId id, Room& r, std::uint32_t actor, const std::string& token,
                                 std::uint64_t calls_from) {
  JoinedRoomMsg joined{
      r.name, static_cast<std::uint8_t>(r.max_players), r.visible, r.open, actor, r.master, {}, r.level, token};
  for (const Member& m : r.members)
    joined.players.push_back(PlayerRecord{m.actor, m.peer ? peers_.at(m.peer).nickname : m.nickname});
  send(id, joined);
  // A rejoiner gets every object (it drops the copies it has), but only the calls it missed.
  for (const BufferedItem& item : r.buffer)
    if (item.is_instantiation || item.seq >= calls_from) send_bytes(id, item.encoded, "replayed item");
  for (const Member& m : r.members)
    if (!m.peer) send(id, PlayerInactiveMsg{m.actor});
}

void RoomServer::leave_room(PeerId id, Peer& p) {
  Room* rp = p.room;
  if (!rp) return;
  Room& r = *rp;
  std::uint32_t actor = p.actor;
  p.room = nullptr;
  p.actor = 0;
  std::erase_if(r.members, [&](const Member& m) { return m.peer == id; });
  rebuild_peers(r);
  remove_member(r, actor);
}

void RoomServer::keep_seat(PeerId id, Peer& p) {
  Room& r = *p.room;
  std::uint32_t actor = p.actor;
  log_line(LogLevel::Info, "link lost: " + who(p) + "; seat kept for " +
                               std::to_string(static_cast<int>(settings_.rejoin_ttl_s)) + " s");
  p.room = nullptr;
  p.actor = 0;
  for (Member& m : r.members)
    if (m.peer == id) {
      m.peer = 0;
      m.nickname = p.nickname;
      m.inactive_until_s = now_s_ + settings_.rejoin_ttl_s;
      m.calls_seen = r.next_seq;
    }
  rebuild_peers(r);
  send_others(r, 0, PlayerInactiveMsg{actor});
  // The room and its AI keep running under someone present; the dropped master comes back
  // as an ordinary player.
  if (r.master == actor) {
    r.master = 0;
    for (const Member& m : r.members)
      if (m.peer) {
        r.master = m.actor;
        break;
      }
    if (r.master) send_others(r, 0, MasterChangedMsg{r.master});
    hand_over_room_objects(r, actor, r.master);
  }
}

void RoomServer::on_rejoin(PeerId id, Peer& p, const RejoinMsg& m) {
  if (p.room) {
    fail(id, Op::Rejoin, code::kInvalidOperation, "Already in a room");
    return;
  }
  auto it = rooms_.find(m.room);
  Member* seat = nullptr;
  if (it != rooms_.end())
    for (Member& mm : it->second->members)
      if (mm.actor == m.actor && mm.peer == 0 && !mm.token.empty() && mm.token.size() == m.token.size()) {
        unsigned diff = 0;  // the same time whichever byte differs
        for (std::size_t i = 0; i < m.token.size(); ++i) diff |= static_cast<unsigned char>(mm.token[i] ^ m.token[i]);
        if (diff == 0) seat = &mm;
      }
  if (!seat) {
    fail(id, Op::Rejoin, code::kRoomNotFound, "No seat to rejoin");
    return;
  }
  Room& r = *it->second;
  if (over_queue(id, p, r.buffer_bytes)) return;
  seat->peer = id;
  p.in_lobby = false;
  p.joined = true;
  p.room = &r;
  p.actor = m.actor;
  std::string token = seat->token;
  std::string old_nickname = seat->nickname;
  std::uint64_t calls_from = seat->calls_seen;
  if (r.master == 0) r.master = p.actor;
  rebuild_peers(r);
  send_room_state(id, r, p.actor, token, calls_from);
  send(id, RoomSyncedMsg{});
  send_others(r, id, PlayerActiveMsg{p.actor});
  if (p.nickname != old_nickname) send_others(r, id, NicknameChangedMsg{p.actor, p.nickname});
  log_line(LogLevel::Info, "rejoined: " + who(p));
}

void RoomServer::expire_seats(double now_s) {
  std::vector<std::pair<std::string, std::uint32_t>> gone;
  for (auto& [name, room] : rooms_)
    for (const Member& m : room->members)
      if (!m.peer && now_s >= m.inactive_until_s) gone.emplace_back(name, m.actor);
  for (const auto& seat : gone) {
    const std::string& name = seat.first;
    const std::uint32_t actor = seat.second;  // a plain copy: lambdas below capture it
    auto it = rooms_.find(name);
    if (it == rooms_.end()) continue;
    Room& r = *it->second;
    log_line(LogLevel::Info,
             "seat of actor " + std::to_string(actor) + " in room '" + printable(name) + "' expired: its objects go");
    std::erase_if(r.members, [&](const Member& m) { return m.actor == actor; });
    remove_member(r, actor);
  }
}

void RoomServer::remove_member(Room& r, std::uint32_t actor) {
  // Its room objects (the AI it ran as master) stay, under whoever is master after it.
  std::uint32_t heir = r.master;
  if (heir == actor) {
    heir = 0;
    for (const Member& m : r.members)
      if (m.peer) {
        heir = m.actor;
        break;
      }
  }
  hand_over_room_objects(r, actor, heir);
  // The leaver's other objects go everywhere, with their buffered calls; so do the calls it
  // buffered on objects that stay, as a late joiner must not replay a departed player.
  std::vector<std::uint32_t> mine;
  for (auto& [view, owner] : r.objects)
    if (owner == actor) mine.push_back(view);
  std::sort(mine.begin(), mine.end());
  for (std::uint32_t view : mine) destroy_object(r, view, 0);
  remove_buffered(r, [&](const BufferedItem& b) { return b.sender == actor; });
  r.shares.erase(actor);

  if (r.members.empty()) {
    log_line(LogLevel::Info, "room closed: '" + printable(r.name) + "' (empty)");
    directory_.release(r.name, settings_.server_id);
    rooms_.erase(r.name);
    return;
  }
  send_others(r, 0, PlayerLeftMsg{actor});
  if (r.master == actor) {
    r.master = 0;  // the longest present
    for (const Member& m : r.members)
      if (m.peer) {
        r.master = m.actor;
        break;
      }
    if (r.master) send_others(r, 0, MasterChangedMsg{r.master});
  }
  publish_room(r);
}

// ---- room-object hand-over ---------------------------------------------------------------------
void RoomServer::hand_over_room_objects(Room& r, std::uint32_t actor, std::uint32_t heir) {
  if (heir == 0 || heir == actor) return;
  std::vector<std::uint32_t> views;
  for (auto& [view, owner] : r.objects)
    if (owner == actor && r.room_objects.contains(view)) views.push_back(view);
  std::sort(views.begin(), views.end());
  for (std::uint32_t view : views) {
    r.objects[view] = heir;
    // A later joiner is told of it as the heir's, from its own (kept) instantiation.
    for (BufferedItem& b : r.buffer) {
      if (!b.is_instantiation || b.view_id != view) continue;
      auto decoded = decode_server(b.encoded);
      if (!decoded || !std::holds_alternative<InstantiatedMsg>(*decoded)) continue;
      std::get<InstantiatedMsg>(*decoded).owner = heir;
      Bytes again;
      encode(*decoded, again);
      Share& from = r.shares[b.sender];
      from.items -= from.items > 0 ? 1 : 0;
      from.bytes -= std::min(from.bytes, b.encoded.size());
      Share& to = r.shares[heir];
      ++to.items;
      to.bytes += again.size();
      r.buffer_bytes = r.buffer_bytes - b.encoded.size() + again.size();
      b.encoded = std::move(again);
      b.sender = heir;
    }
    send_others(r, 0, OwnerChangedMsg{view, heir});
  }
  if (!views.empty())
    log_line(LogLevel::Info, "room '" + printable(r.name) + "': " + std::to_string(views.size()) +
                                 " room objects of actor " + std::to_string(actor) + " handed to actor " +
                                 std::to_string(heir));
}

void RoomServer::destroy_object(Room& r, std::uint32_t view, PeerId except) {
  r.objects.erase(view);
  r.room_objects.erase(view);
  r.streams.erase(view);
  remove_buffered(r, [&](const BufferedItem& b) { return b.view_id == view; });
  send_others(r, except, DestroyedMsg{view});
}

// ---- the replay buffer ------------------------------------------------------------------------
bool RoomServer::fits_share(const Room& r, std::uint32_t actor, std::size_t bytes) const {
  std::size_t players = static_cast<std::size_t>(std::max(1, r.max_players));
  std::size_t item_share = std::max<std::size_t>(1, settings_.max_buffered_per_room / players);
  std::size_t byte_share = std::max<std::size_t>(1, settings_.max_buffered_bytes_per_room / players);
  Share mine;
  if (auto it = r.shares.find(actor); it != r.shares.end()) mine = it->second;
  return mine.items + 1 <= item_share && mine.bytes + bytes <= byte_share &&
         r.buffer.size() < settings_.max_buffered_per_room &&
         r.buffer_bytes + bytes <= settings_.max_buffered_bytes_per_room;
}

void RoomServer::add_buffered(Room& r, BufferedItem item) {
  Share& s = r.shares[item.sender];
  ++s.items;
  s.bytes += item.encoded.size();
  r.buffer_bytes += item.encoded.size();
  item.seq = r.next_seq++;
  r.buffer.push_back(std::move(item));
}

template <class Pred>
void RoomServer::remove_buffered(Room& r, Pred pred) {
  std::erase_if(r.buffer, [&](const BufferedItem& b) {
    if (!pred(b)) return false;
    r.buffer_bytes -= b.encoded.size();
    if (auto it = r.shares.find(b.sender); it != r.shares.end()) {
      --it->second.items;
      it->second.bytes -= b.encoded.size();
    }
    return true;
  });
}

void RoomServer::refuse_buffering(PeerId id, Peer& p, RefusedWhat what, std::uint32_t view, const std::string& why) {
  ++stats_.refused;
  ++stats_.refusals_by_kind["buffer_share"];
  if (p.refusal_lines.allow(now_s_) && server_lines_.allow(now_s_))
    log_.warning(logcat::room_server,
                 "refused " + std::string(what == RefusedWhat::Instantiate ? "instantiation" : "buffering of a call") +
                     " on view " + std::to_string(view) + " from " + who(p) + ": " + why);
  send(id, RefusedMsg{what, view, code::kBufferShareFull, why});
}

bool RoomServer::over_queue(PeerId id, Peer& p, std::size_t adding) {
  std::size_t queued = transport_.queued_bytes(id);
  if (queued + adding <= settings_.max_queued_bytes_per_peer) return false;
  drop(id, p, code::kTooSlow,
       std::to_string(queued) + " bytes queued for it" +
           (adding ? " and " + std::to_string(adding) + " more due" : "") + ", over the " +
           std::to_string(settings_.max_queued_bytes_per_peer) + " it may have waiting");
  return true;
}

const RoomServer::Member* RoomServer::member(const Room& r, std::uint32_t actor) const {
  for (const Member& m : r.members)
    if (m.actor == actor) return &m;
  return nullptr;
}

// ---- objects, calls, streams ------------------------------------------------------------------
void RoomServer::on_instantiate(Peer& p, InstantiateMsg& m) {
  if (!p.room) {
    refuse(p, "instantiate outside a room");
    return;
  }
  Room& r = *p.room;
  if (!is_actor_view_id(m.view_id, p.actor)) {
    refuse(p, "instantiate with view " + std::to_string(m.view_id) + " outside its own range");
    return;
  }
  if (r.objects.contains(m.view_id)) {
    refuse(p, "instantiate with view " + std::to_string(m.view_id) + " already in use");
    return;
  }
  if (!valid_name(m.template_name, settings_.max_template_bytes) || !valid_values(m.data)) {
    refuse(p, "instantiate with a template name or data over the limits");
    return;
  }
  std::size_t owned = 0;
  for (auto& [view, owner] : r.objects) owned += owner == p.actor;
  if (owned >= settings_.max_objects_per_player) {
    refuse(p, "instantiate over the per-player object limit");
    return;
  }
  encode(ServerMessage(InstantiatedMsg{p.actor, std::move(m.template_name), m.view_id, m.pos, m.rot, std::move(m.data),
                                       m.room_object}),
         scratch_);
  if (!fits_share(r, p.actor, scratch_.size())) {
    // Nobody else gets it, and the sender hears so, so that its copy can go too.
    refuse_buffering(member(r, p.actor)->peer, p, RefusedWhat::Instantiate, m.view_id,
                     "this player's share of the room's buffer is used up");
    return;
  }
  r.objects.emplace(m.view_id, p.actor);
  if (m.room_object) r.room_objects.insert(m.view_id);
  add_buffered(r, BufferedItem{m.view_id, p.actor, true, scratch_});
  scratch_peers_.clear();
  for (PeerId peer : r.peers_cache)
    if (peers_.at(peer).actor != p.actor) scratch_peers_.push_back(peer);
  send_to(scratch_peers_, kChannelControl, r.buffer.back().encoded, "instantiation");
  stats_.relayed_out += scratch_peers_.size();
}

void RoomServer::on_destroy(Peer& p, const DestroyMsg& m) {
  if (!p.room) {
    refuse(p, "destroy outside a room");
    return;
  }
  Room& r = *p.room;
  auto it = r.objects.find(m.view_id);
  if (it == r.objects.end() || it->second != p.actor) {
    refuse(p, "destroy of view " + std::to_string(m.view_id) + " that it does not own");
    return;
  }
  PeerId self = member(r, p.actor)->peer;
  destroy_object(r, m.view_id, self);
}

void RoomServer::on_rpc(Peer& p, const RpcView& m) {
  if (!p.room) {
    refuse(p, "remote call outside a room");
    return;
  }
  Room& r = *p.room;
  if (m.view_id == 0 || (!is_scene_view_id(m.view_id) && !r.objects.contains(m.view_id))) {
    log_.debug(logcat::room_server,
               "remote call '" + printable(m.method) + "' on unknown view " + std::to_string(m.view_id) + " dropped");
    ++stats_.refused;
    return;
  }
  if (!valid_name(m.method, settings_.max_method_bytes) || m.arg_count > settings_.max_values ||
      m.longest_string > settings_.max_string_value_bytes) {
    refuse(p, "remote call with a method name or arguments over the limits");
    return;
  }
  if (r.master != p.actor && std::find(settings_.master_only_calls.begin(), settings_.master_only_calls.end(),
                                       m.method) != settings_.master_only_calls.end()) {
    refuse(p, "master-only call '" + printable(m.method) + "' from a client that is not the master");
    return;
  }
  bool buffer = m.buffered && m.target != Target::MasterClient;
  encode_rpc_call(p.actor, m, scratch_);
  scratch_peers_.clear();
  if (m.target == Target::MasterClient) {
    if (r.master != p.actor)
      if (const Member* mm = member(r, r.master)) scratch_peers_.push_back(mm->peer);
  } else {
    for (const Member& mm : r.members)
      if (mm.actor != p.actor && mm.peer) scratch_peers_.push_back(mm.peer);
  }
  if (buffer) {
    if (!fits_share(r, p.actor, scratch_.size())) {
      // Live players still get the call; only a late joiner's replay misses it.
      Bytes call = scratch_;
      refuse_buffering(member(r, p.actor)->peer, p, RefusedWhat::BufferedCall, m.view_id,
                       "this player's share of the room's buffer is used up; the call went live only");
      scratch_ = std::move(call);
    } else {
      add_buffered(r, BufferedItem{m.view_id, p.actor, false, scratch_});
    }
  }
  if (!scratch_peers_.empty()) send_to(scratch_peers_, kChannelControl, scratch_, "remote call");
  stats_.relayed_out += scratch_peers_.size();
}

// Voice is relayed like a stream, to the others of the room, the sender stamped. Each
// speaker's frames and bytes are capped apart from its other traffic: past the cap a frame
// is dropped (counted, the line logged throttled), never the peer, since a voice frame lost
// is concealed at the far end anyway.
void RoomServer::on_voice(Peer& p, VoiceMsg& m) {
  if (!p.room) {
    refuse(p, "voice outside a room");
    return;
  }
  if (!p.voice_frames.take(now_s_) || !p.voice_bytes.take(now_s_, static_cast<double>(m.frame.size()))) {
    ++stats_.voice_capped;
    refuse(p, "voice over " + std::to_string(static_cast<int>(settings_.voice_frames_per_s)) + " frames or " +
                  std::to_string(static_cast<int>(settings_.voice_bytes_per_s)) + " bytes per second");
    return;
  }
  Room& r = *p.room;
  encode(ServerMessage(VoiceDataMsg{p.actor, m.seq, std::move(m.frame)}), scratch_);
  scratch_peers_.clear();
  for (const Member& mm : r.members)
    if (mm.actor != p.actor && mm.peer) scratch_peers_.push_back(mm.peer);
  send_to(scratch_peers_, kChannelVoice, scratch_, "voice frame");
  stats_.relayed_out += scratch_peers_.size();
}

void RoomServer::on_stream(PeerId id, Peer& p, StreamMsg& m) {
  if (!p.room) {
    refuse(p, "stream outside a room");
    return;
  }
  Room& r = *p.room;
  std::uint32_t owner = 0;
  if (is_scene_view_id(m.view_id)) owner = r.master;
  else if (auto it = r.objects.find(m.view_id); it != r.objects.end()) owner = it->second;
  if (owner != p.actor) {
    refuse(p, "stream on view " + std::to_string(m.view_id) + " that it does not own");
    return;
  }
  Room::StreamHistory& h = r.streams[m.view_id];
  if (h.owner != p.actor) h = Room::StreamHistory{p.actor};  // a new owner numbers its own ticks
  if (m.baseline_age != 0) {
    // Left-out values come from the baseline; one we no longer hold (or never had) leaves
    // nothing to rebuild from, and the owner goes on to a whole state.
    // Ticks run 1..255 and round again, skipping 0.
    auto base = static_cast<std::uint8_t>(m.tick - m.baseline_age - (m.baseline_age >= m.tick ? 1 : 0));
    int slot = base % kStreamHistory;
    if (!h.held[slot] || h.ticks[slot] != base) return;
    const Values& baseline = h.states[slot];
    for (std::size_t i = 0; i < m.values.size(); ++i)
      if ((m.omitted >> i) & 1) {
        if (i >= baseline.size()) {
          refuse(p, "stream on view " + std::to_string(m.view_id) + " leaves out a value its baseline lacks");
          return;
        }
        m.values[i] = baseline[i];
      }
  }
  if (!valid_values(m.values)) {
    refuse(p, "stream over the value limits");
    return;
  }
  if (m.tick != 0 || m.baseline_age != 0) {
    // Only an owner that numbers its streams leaves values out; one that does not gets no
    // acknowledgements to pay for.
    int slot = m.tick % kStreamHistory;
    h.ticks[slot] = m.tick;
    h.held[slot] = true;
    h.states[slot] = m.values;
    send(id, StreamAckMsg{m.view_id, m.tick}, kChannelStream);
  }
  encode(ServerMessage(StreamDataMsg{p.actor, m.view_id, std::move(m.values)}), scratch_);
  scratch_peers_.clear();
  for (const Member& mm : r.members)
    if (mm.actor != p.actor && mm.peer) scratch_peers_.push_back(mm.peer);
  send_to(scratch_peers_, kChannelStream, scratch_, "stream");
  stats_.relayed_out += scratch_peers_.size();
}

// ---- replies ----------------------------------------------------------------------------------
void RoomServer::fail(PeerId id, Op op, std::int16_t c, const std::string& message) {
  Peer& p = peers_.at(id);
  ++stats_.failures_by_code[c];
  if (p.refusal_lines.allow(now_s_) && server_lines_.allow(now_s_))
    log_.info(logcat::room_server, "refused " +
                                       std::string(op == Op::CreateRoom ? "create"
                                                   : op == Op::JoinRoom ? "join"
                                                                        : "random join") +
                                       " for " + who(p) + ": " + message);
  send(id, OpFailedMsg{op, c, message});
}

std::string refusal_kind(const std::string& what) {
  static constexpr std::pair<std::string_view, std::string_view> kTwoWords[] = {
      {"remote call", "remote_call"},
      {"master-only call", "master_only_call"},
      {"level load", "level_load"},
      {"join lobby", "join_lobby"},
      {"data on", "voice_channel"}};
  for (auto [prefix, kind] : kTwoWords)
    if (what.starts_with(prefix)) return std::string(kind);
  std::string kind = what.substr(0, what.find(' '));
  for (char& c : kind)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return kind.empty() ? "other" : kind;
}

void RoomServer::refuse(Peer& p, const std::string& what) {
  ++stats_.refused;
  ++stats_.refusals_by_kind[refusal_kind(what)];
  if (p.refusal_lines.allow(now_s_) && server_lines_.allow(now_s_))
    log_.info(logcat::room_server, "refused " + what + " from " + who(p));
}

void RoomServer::drop(PeerId id, Peer& p, std::int16_t c, const std::string& reason, std::size_t reply_budget) {
  if (p.dropping) return;
  log_line(LogLevel::Warning, "dropped " + who(p) + ": " + reason);
  ++stats_.dropped_peers;
  ++stats_.drops_by_code[c];
  leave_room(id, p);
  p.in_lobby = false;
  p.dropping = true;
  encode(ServerMessage(DroppedMsg{c, reason}), scratch_);
  std::size_t budget = p.welcomed ? SIZE_MAX : std::min(reply_budget, p.bytes_in_before_welcome);
  if (scratch_.size() > budget) encode(ServerMessage(DroppedMsg{c, ""}), scratch_);
  if (c == code::kTooSlow) {
    // What it did not take is thrown away, not sent again and again until a timeout.
    transport_.abort(id, scratch_);
    return;
  }
  if (scratch_.size() <= budget) send_bytes(id, scratch_, "drop notice");
  transport_.disconnect(id);
}

void RoomServer::send(PeerId id, const ServerMessage& msg, std::uint8_t channel) {
  encode(msg, scratch_);
  if (!transport_.send(id, channel, scratch_)) note_send_failure(1, "reply");
}

void RoomServer::send_bytes(PeerId id, const Bytes& bytes, const char* what) {
  if (!transport_.send(id, kChannelControl, bytes)) note_send_failure(1, what);
}

void RoomServer::send_to(std::span<const PeerId> peers, std::uint8_t channel, const Bytes& bytes, const char* what) {
  if (peers.empty()) return;
  std::size_t queued = transport_.send_many(peers, channel, bytes);
  if (queued < peers.size()) note_send_failure(peers.size() - queued, what);
}

void RoomServer::note_send_failure(std::size_t count, const char* what) {
  stats_.send_failures += count;
  if (server_lines_.allow(now_s_))
    log_.warning(logcat::room_server,
                 std::string("the transport did not queue a ") + what + " for " + std::to_string(count) + " peer(s)");
  else unsummed_send_failures_ += count;
}

void RoomServer::send_others(Room& r, PeerId except, const ServerMessage& msg, std::uint8_t channel) {
  scratch_peers_.clear();
  for (PeerId peer : r.peers_cache)
    if (peer != except) scratch_peers_.push_back(peer);
  if (scratch_peers_.empty()) return;
  encode(msg, scratch_);
  send_to(scratch_peers_, channel, scratch_, "room message");
}

void RoomServer::rebuild_peers(Room& r) {
  r.peers_cache.clear();
  for (const Member& m : r.members)
    if (m.peer) r.peers_cache.push_back(m.peer);
}

void RoomServer::publish_room(const Room& r) {
  directory_.update(DirectoryEntry{r.name, settings_.server_id, static_cast<int>(r.members.size()) + r.admitting,
                                   r.max_players, r.visible, r.open, 0, settings_.public_address});
}

// ---- lobby ------------------------------------------------------------------------------------
void RoomServer::send_room_lists(bool full, PeerId full_to) {
  // Split by bytes as well as entries: every message fits the size cap, whatever the names.
  auto chunked_send = [&](const std::vector<RoomEntry>& entries, std::span<const PeerId> to) {
    if (to.empty()) return;
    std::size_t max_entries =
        std::max<std::size_t>(1, std::min(settings_.room_list_chunk, WireLimits::kMaxRoomEntries));
    constexpr std::size_t kHeader = 1 + 5;  // type, count
    RoomListMsg m;
    std::size_t bytes = kHeader;
    auto flush = [&] {
      encode(ServerMessage(m), scratch_);
      send_to(to, kChannelControl, scratch_, "room list");
      m.entries.clear();
      bytes = kHeader;
    };
    for (const RoomEntry& e : entries) {
      std::size_t size = 5 + e.name.size() + 3;  // length, name, players, max players, flags
      if (!m.entries.empty() && (m.entries.size() >= max_entries || bytes + size > settings_.max_message_bytes))
        flush();
      m.entries.push_back(e);
      bytes += size;
    }
    if (!m.entries.empty() || entries.empty()) flush();
  };

  if (full) {
    std::vector<RoomEntry> all;
    for (const auto& [name, e] : lobby_snapshot_) all.push_back(e);
    PeerId to[1] = {full_to};
    chunked_send(all, to);
    return;
  }

  // The lobby lists rooms a player could join: a room that fills up, closes or hides
  // leaves the list through an entry with the removed flag, and comes back when it can be
  // joined again.
  std::map<std::string, RoomEntry> now;
  for (const DirectoryEntry& d : directory_.listing())
    if (d.open && d.players < d.max_players)
      now.emplace(d.name, RoomEntry{d.name, static_cast<std::uint8_t>(std::clamp(d.players, 0, 255)),
                                    static_cast<std::uint8_t>(std::clamp(d.max_players, 0, 255)), d.open, false});
  std::vector<RoomEntry> delta;
  for (const auto& [name, e] : now) {
    auto it = lobby_snapshot_.find(name);
    if (it == lobby_snapshot_.end() || !(it->second == e)) delta.push_back(e);
  }
  for (const auto& [name, e] : lobby_snapshot_)
    if (!now.contains(name)) {
      RoomEntry gone = e;
      gone.removed = true;
      delta.push_back(gone);
    }
  lobby_snapshot_ = std::move(now);
  if (delta.empty()) return;
  std::vector<PeerId> members;
  for (auto& [id, p] : peers_)
    if (p.in_lobby && !p.dropping) members.push_back(id);
  chunked_send(delta, members);
}

// ---- the operator's controls and the master's kick ---------------------------------------------
const RoomServer::Ban* RoomServer::ban_on(std::map<std::string, Ban>& bans, const std::string& key) {
  auto it = bans.find(key);
  if (it == bans.end()) return nullptr;
  if (it->second.until_s <= now_s_) {
    bans.erase(it);
    return nullptr;
  }
  return &it->second;
}

std::vector<RoomServer::RoomSummary> RoomServer::room_summaries() const {
  std::vector<RoomSummary> out;
  for (const auto& [name, r] : rooms_)
    out.push_back({name, r->members.size(), r->max_players, r->open, r->visible, r->level, r->master});
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

std::vector<RoomServer::PlayerSummary> RoomServer::player_summaries() const {
  std::vector<PlayerSummary> out;
  for (const auto& [id, p] : peers_)
    if (p.welcomed && !p.dropping)
      out.push_back({p.room ? p.room->name : std::string(), p.room ? p.actor : 0, p.nickname, p.address, p.bot});
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return std::tie(a.room, a.actor, a.address) < std::tie(b.room, b.actor, b.address);
  });
  return out;
}

bool RoomServer::kick(const std::string& room, std::uint32_t actor, const std::string& reason) {
  auto it = rooms_.find(room);
  if (it == rooms_.end()) return false;
  Room& r = *it->second;
  const Member* m = member(r, actor);
  if (!m) return false;
  std::string why = "Removed by the server's operator" + (reason.empty() ? "" : ": " + reason);
  if (m->peer == 0) {  // a seat waiting for its player: it goes, and the rejoin with it
    log_line(LogLevel::Warning, "operator removed the waiting seat of actor " + std::to_string(actor) + " in room '" +
                                    printable(room) + "'");
    remove_member(r, actor);
    return true;
  }
  PeerId peer = m->peer;
  drop(peer, peers_.at(peer), code::kKicked, why);
  return true;
}

std::size_t RoomServer::ban(BanKind kind, const std::string& who, double seconds, const std::string& reason) {
  auto& bans = kind == BanKind::Address ? banned_addresses_ : banned_nicknames_;
  bans[who] = Ban{now_s_ + seconds, reason};
  log_.warning(logcat::room_server, std::string("operator banned ") +
                                        (kind == BanKind::Address ? "address " : "nickname '") + printable(who) +
                                        (kind == BanKind::Address ? "" : "'") + " for " +
                                        std::to_string(static_cast<int>(seconds)) + " s");
  std::vector<PeerId> matching;
  for (const auto& [id, p] : peers_)
    if (!p.dropping && (kind == BanKind::Address ? p.address == who : p.nickname == who)) matching.push_back(id);
  std::string why = "Banned" + (reason.empty() ? "" : ": " + reason);
  for (PeerId id : matching) drop(id, peers_.at(id), code::kBanned, why);
  return matching.size();
}

bool RoomServer::unban(BanKind kind, const std::string& who) {
  return (kind == BanKind::Address ? banned_addresses_ : banned_nicknames_).erase(who) > 0;
}

std::vector<std::string> RoomServer::bans() {
  std::vector<std::string> out;
  for (auto* bans : {&banned_addresses_, &banned_nicknames_}) {
    std::erase_if(*bans, [&](const auto& kv) { return kv.second.until_s <= now_s_; });
    for (const auto& [who, b] : *bans)
      out.push_back(std::string(bans == &banned_addresses_ ? "address " : "nickname ") + printable(who) + " for " +
                    std::to_string(static_cast<int>(b.until_s - now_s_)) + " s" +
                    (b.reason.empty() ? "" : ": " + printable(b.reason)));
  }
  return out;
}

bool RoomServer::close_room(const std::string& room, const std::string& reason) {
  auto it = rooms_.find(room);
  if (it == rooms_.end()) return false;
  log_.warning(logcat::room_server, "operator closed room '" + printable(room) + "'");
  std::string why = "The room was closed by the server's operator" + (reason.empty() ? "" : ": " + reason);
  std::vector<std::uint32_t> waiting;
  std::vector<PeerId> present;
  for (const Member& m : it->second->members) (m.peer ? present.push_back(m.peer) : waiting.push_back(m.actor));
  for (PeerId id : present) drop(id, peers_.at(id), code::kRoomClosedByOperator, why);
  // Seats waiting for a rejoin go with it; the last one out closes the room.
  for (std::uint32_t actor : waiting)
    if (auto again = rooms_.find(room); again != rooms_.end()) remove_member(*again->second, actor);
  return true;
}

std::size_t RoomServer::broadcast(const std::string& text) {
  std::vector<PeerId> ids;
  for (const auto& [id, p] : peers_)
    if (p.welcomed && !p.dropping) ids.push_back(id);
  encode(ServerMessage(ServerNoticeMsg{text}), scratch_);
  send_to(ids, kChannelControl, scratch_, "server notice");
  log_.info(logcat::room_server, "operator notice to " + std::to_string(ids.size()) + " peers: " + printable(text));
  return ids.size();
}

void RoomServer::set_limits(const RoomServerSettings& s) {
  RoomServerSettings next = s;
  next.app_id = settings_.app_id;
  next.app_version = settings_.app_version;
  next.server_id = settings_.server_id;
  next.public_address = settings_.public_address;
  settings_ = std::move(next);
  log_.info(logcat::room_server, "limits reloaded");
}

void RoomServer::on_kick(PeerId id, Peer& p, const KickPlayerMsg& m) {
  if (!p.room || p.room->master != p.actor) {
    refuse(p, "kick from a client that is not the master");
    return;
  }
  Room& r = *p.room;
  const Member* target = member(r, m.actor);
  if (!target || m.actor == p.actor) {
    refuse(p, "kick of actor " + std::to_string(m.actor) + " that is not another player of its room");
    return;
  }
  if (target->peer == 0) {
    remove_member(r, m.actor);
    return;
  }
  PeerId peer = target->peer;
  Peer& victim = peers_.at(peer);
  r.removed_until[victim.address] = now_s_ + settings_.removed_rejoin_block_s;
  log_line(LogLevel::Info, "master " + who(p) + " removed actor " + std::to_string(m.actor));
  drop(peer, victim, code::kKicked, "Removed from the room by its master");
  (void)id;
}

}  // namespace hw::services
