#include "net/room_client.hpp"

#include <algorithm>
#include <cmath>

#include "net/enet_transport.hpp"
#include "net/stream_quantise.hpp"

namespace hw::net {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Refuses locally what the server would refuse, or drop us for, so that nothing runs on
// this client alone.
bool values_fit(const Values& vs, const ServiceLimits& limits, std::string& why) {
  if (vs.size() > limits.max_values) {
    why = "more than " + std::to_string(limits.max_values) + " values";
    return false;
  }
  for (const Value& v : vs) {
    bool ok = std::visit(Overloaded{[](float f) { return std::isfinite(f) != 0; },
                                    [&](const std::string& s) { return s.size() <= limits.max_string_value_bytes; },
                                    [](const Vec3& x) { return finite(x); }, [](const Quat& x) { return finite(x); },
                                    [](const auto&) { return true; }},
                         v);
    if (!ok) {
      why = std::string("a ") + to_string(kind_of(v)) + " value is not finite or longer than " +
            std::to_string(limits.max_string_value_bytes) + " bytes";
      return false;
    }
  }
  return true;
}
}  // namespace

const char* to_string(DisconnectCause c) {
  switch (c) {
    case DisconnectCause::None: return "none";
    case DisconnectCause::ClientRequest: return "client request";
    case DisconnectCause::ConnectFailed: return "connect failed";
    case DisconnectCause::ConnectionLost: return "connection lost";
    case DisconnectCause::DroppedByServer: return "dropped by server";
    case DisconnectCause::BadServerMessage: return "bad server message";
  }
  return "?";
}

const char* to_string(ClientState s) {
  switch (s) {
    case ClientState::Disconnected: return "disconnected";
    case ClientState::Connecting: return "connecting";
    case ClientState::ConnectedToMaster: return "connected to master";
    case ClientState::Joining: return "joining";
    case ClientState::InRoom: return "in room";
    case ClientState::Leaving: return "leaving";
    case ClientState::Reconnecting: return "reconnecting";
  }
  return "?";
}

RoomClient::RoomClient(Logger log) : log_(std::move(log)) {}
RoomClient::~RoomClient() {
  if (transport_) transport_->disconnect();
}

// ---- listeners ---------------------------------------------------------------------------------
void RoomClient::add_listener(RoomListener* l) {
  // Null and repeated listeners are ignored, so no listener is told twice of one event.
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void RoomClient::remove_listener(RoomListener* l) {
  auto it = std::find(listeners_.begin(), listeners_.end(), l);
  if (it == listeners_.end()) return;
  // Erasing here would shift later entries under the running loop: if the listener at index 0
  // removed itself, the next would move to 0 and be skipped. A null keeps the positions steady.
  if (dispatch_depth_ > 0) *it = nullptr;  // compacted once dispatch unwinds
  else listeners_.erase(it);
}

template <class F>
void RoomClient::each_listener(F&& f) {
  // Callbacks may add or remove listeners and may start a nested dispatch. The loop goes by index
  // because push_back can reallocate the vector, and a listener added meanwhile is reached in the
  // same pass. Only the outermost dispatch, where the depth returns to 0, removes the nulls.
  ++dispatch_depth_;
  for (std::size_t i = 0; i < listeners_.size(); ++i)
    if (RoomListener* l = listeners_[i]) f(*l);
  if (--dispatch_depth_ == 0) std::erase(listeners_, nullptr);
}

// ---- connection --------------------------------------------------------------------------------
bool RoomClient::connect(const ClientSettings& settings) {
  ServerAddress addr;
  if (!settings.address.empty()) {
    auto parsed = parse_server_address(settings.address);
    if (!parsed) {
      log_.error(logcat::room_client, parsed.error());
      return false;
    }
    addr = *parsed;
  } else if (auto found = settings.regions.find(settings.region)) {
    addr = *found;
  } else {
    log_.error(logcat::room_client, "no server address for region '" + settings.region + "' in the region settings");
    return false;
  }
  EnetClientSettings es;
  es.host = addr.host;
  es.port = addr.port;
  es.connect_timeout_ms = settings.connect_timeout_ms;
  es.bind_address = settings.bind_address;
  es.session.link_timeout_ms = settings.link_timeout_ms;
  // A redirect's node, reached the same way.
  transport_factory_ = [es](const std::string& address) -> std::unique_ptr<ClientTransport> {
    auto parsed = parse_server_address(address);
    if (!parsed) return nullptr;
    EnetClientSettings to = es;
    to.host = parsed->host;
    to.port = parsed->port;
    return make_enet_client(to);
  };
  if (!connect_with(make_enet_client(es), settings)) return false;
  server_address_ = addr.host + ":" + std::to_string(addr.port);
  return true;
}

bool RoomClient::connect_with(std::unique_ptr<ClientTransport> transport, const ClientSettings& settings) {
  if (offline_) {
    log_.warning(logcat::room_client, "connect ignored: offline mode is on");
    return false;
  }
  if (state_ != ClientState::Disconnected) {
    log_.warning(logcat::room_client, "connect ignored: already connected or connecting");
    return false;
  }
  settings_ = settings;
  limits_ = {};
  if (!settings.nickname.empty()) nickname_ = settings.nickname;
  transport_ = std::move(transport);
  if (!transport_ || !transport_->connect()) {
    log_.error(logcat::room_client, "cannot start a connection (bad address or no socket)");
    transport_.reset();
    return false;
  }
  state_ = ClientState::Connecting;
  hello_sent_ = false;
  hello_deadline_s_ = -1;
  server_address_.clear();
  directory_available_ = true;
  return true;
}

void RoomClient::disconnect() {
  if (offline_) {
    set_offline_mode(false);
    return;
  }
  if (state_ == ClientState::Disconnected) return;
  if (transport_) {
    transport_->flush();
    transport_->disconnect();
  }
  drop_link(DisconnectCause::ClientRequest, 0, "");
}

void RoomClient::drop_link(DisconnectCause cause, int code, const std::string& detail) {
  if (transport_ && cause != DisconnectCause::ClientRequest) transport_->disconnect();
  // A lost link is reported as a disconnection only, not as leaving the room: the lobby
  // treats "left the room" as the player's own choice.
  clear_room();
  in_lobby_ = false;
  state_ = ClientState::Disconnected;
  held_.clear();
  redirect_.reset();
  following_.reset();
  going_home_.reset();
  redirect_hops_ = 0;
  lost_on_redirect_ = false;
  log_.info(logcat::room_client,
            std::string("disconnected: ") + to_string(cause) + (detail.empty() ? "" : " (" + detail + ")"));
  each_listener([&](RoomListener& l) { l.on_disconnected(cause, code, detail); });
}

void RoomClient::service(double now_s) {
  now_s_ = now_s;
  if (transport_ && !offline_) {
    transport_->service(*this);
    if (state_ == ClientState::Connecting && hello_sent_ && hello_deadline_s_ < 0)
      hello_deadline_s_ = now_s + settings_.hello_timeout_s;
    if (state_ == ClientState::Connecting && hello_deadline_s_ >= 0 && now_s > hello_deadline_s_)
      drop_link(DisconnectCause::ConnectFailed, 0, "no welcome from the server");
    if (state_ == ClientState::Reconnecting) reconnect_step(now_s);
    if (redirect_) follow_redirect();
    if (lost_on_redirect_) {
      lost_on_redirect_ = false;
      redirect_failed("could not connect to the room's server");
    } else if ((following_ || going_home_) && state_ != ClientState::Disconnected && now_s > redirect_deadline_s_) {
      redirect_failed("no answer from the room's server");
    }
  }
  while (!local_inbox_.empty()) {
    ServerMessage m = std::move(local_inbox_.front());
    local_inbox_.pop_front();
    handle(m);
  }
  if (transport_) transport_->flush();
}

int RoomClient::ping_ms() const { return transport_ && !offline_ ? transport_->rtt_ms() : 0; }
TransportStats RoomClient::transport_stats() const { return transport_ ? transport_->stats() : TransportStats{}; }

void RoomClient::on_connected() {
  send(HelloMsg{kProtocolVersion, settings_.app_id, settings_.app_version, nickname_, settings_.bot});
  transport_->flush();
  hello_sent_ = true;
}

void RoomClient::on_disconnected() {
  if (state_ == ClientState::Disconnected) return;
  if (following_ || going_home_) {
    lost_on_redirect_ = true;  // handled after the transport's service() returns
    return;
  }
  if (state_ == ClientState::Reconnecting) {
    schedule_reconnect();
    return;
  }
  if (state_ == ClientState::InRoom && can_rejoin()) {
    begin_reconnect();
    return;
  }
  drop_link(state_ == ClientState::Connecting ? DisconnectCause::ConnectFailed : DisconnectCause::ConnectionLost, 0,
            "");
}

void RoomClient::on_receive(std::uint8_t channel, ByteView bytes) {
  if (state_ == ClientState::Disconnected) return;
  auto msg = decode_server(bytes);
  if (!msg) {
    log_.warning(logcat::room_client, "bad message from the server: " + msg.error().what);
    drop_link(DisconnectCause::BadServerMessage, 0, msg.error().what);
    return;
  }
  if (auto* voice = std::get_if<VoiceDataMsg>(&*msg)) {
    // Not an object event: a voice goes on while a level loads.
    if (in_room() && channel == kChannelVoice) {
      VoiceEvent ev{static_cast<int>(voice->sender), voice->seq, voice->frame};
      each_listener([&](RoomListener& l) { l.on_voice(ev); });
    }
    return;
  }
  if (level_loading_ && is_object_event(*msg)) {
    if (!std::holds_alternative<StreamDataMsg>(*msg)) held_.push_back(std::move(*msg));
    return;
  }
  handle(*msg);
}

void RoomClient::send(const ClientMessage& msg, std::uint8_t channel) {
  if (!transport_ || offline_) return;
  // scratch_ is the one encode buffer, shared by send() and by the pair encode_checked() and
  // send_encoded().
  encode(msg, scratch_);
  transport_->send(channel, scratch_);
}

bool RoomClient::encode_checked(const ClientMessage& msg, const char* what, const std::string& name) {
  encode(msg, scratch_);
  if (scratch_.size() <= limits_.max_message_bytes) return true;
  log_.warning(logcat::room_client, std::string(what) + " '" + name + "': " + std::to_string(scratch_.size()) +
                                        " bytes, over the server's " + std::to_string(limits_.max_message_bytes) +
                                        "; not sent");
  return false;
}

void RoomClient::send_encoded(std::uint8_t channel) {
  if (transport_ && !offline_) transport_->send(channel, scratch_);
}

bool RoomClient::check_length(const std::string& s, std::size_t cap, const char* what) const {
  if (s.size() <= cap) return true;
  log_.warning(logcat::room_client, std::string(what) + " is longer than " + std::to_string(cap) + " bytes; not sent");
  return false;
}

// ---- offline mode ------------------------------------------------------------------------------
void RoomClient::set_offline_mode(bool on) {
  if (on == offline_) return;
  if (on) {
    if (state_ != ClientState::Disconnected) disconnect();
    offline_ = true;
    limits_ = {};
    // The state is ready at once, so a room may be requested straight away; the queued welcome
    // only delivers the callback on the next service().
    state_ = ClientState::ConnectedToMaster;
    local_inbox_.push_back(WelcomeMsg{});
  } else {
    // A leave that is still on its way counts as in the room: its listeners hear it end.
    bool was_in_room = in_room() || state_ == ClientState::Leaving;
    clear_room();
    local_inbox_.clear();
    // Everything is reset before the callback, so a listener of on_left_room already finds the
    // client disconnected and out of offline mode.
    held_.clear();
    offline_ = false;
    state_ = ClientState::Disconnected;
    if (was_in_room) each_listener([](RoomListener& l) { l.on_left_room(); });
  }
}

// ---- lobby -------------------------------------------------------------------------------------
bool RoomClient::join_lobby() {
  if (!is_connected()) {
    log_.warning(logcat::room_client, "join_lobby: not connected");
    return false;
  }
  if (offline_) {
    local_inbox_.push_back(LobbyJoinedMsg{});
    local_inbox_.push_back(RoomListMsg{});
    return true;
  }
  send(JoinLobbyMsg{});
  return true;
}

bool RoomClient::leave_lobby() {
  if (!in_lobby_) return false;
  if (!offline_) send(LeaveLobbyMsg{});
  // Leaving takes effect at once, with no reply awaited; room lists still on their way are then
  // ignored by handle().
  in_lobby_ = false;
  each_listener([](RoomListener& l) { l.on_left_lobby(); });
  return true;
}

// ---- rooms -------------------------------------------------------------------------------------
bool RoomClient::create_room(const std::string& name, const RoomOptions& o) {
  if (state_ != ClientState::ConnectedToMaster) {
    log_.warning(logcat::room_client, std::string("create_room: not possible while ") + to_string(state_));
    return false;
  }
  if (!check_length(name, WireLimits::kMaxString, "room name")) return false;
  int max = std::clamp(o.max_players, 0, 255);
  state_ = ClientState::Joining;
  if (offline_) {
    local_inbox_.push_back(
        JoinedRoomMsg{name, static_cast<std::uint8_t>(max), o.visible, o.open, 1, 1, {{1, nickname_}}, -1});
    return true;
  }
  send(CreateRoomMsg{name, static_cast<std::uint8_t>(max), o.visible, o.open});
  return true;
}

bool RoomClient::join_room(const std::string& name) {
  if (state_ != ClientState::ConnectedToMaster) {
    log_.warning(logcat::room_client, std::string("join_room: not possible while ") + to_string(state_));
    return false;
  }
  if (!check_length(name, WireLimits::kMaxString, "room name")) return false;
  state_ = ClientState::Joining;
  if (offline_) {
    local_inbox_.push_back(JoinedRoomMsg{name, 1, true, true, 1, 1, {{1, nickname_}}, -1});
    return true;
  }
  send(JoinRoomMsg{name});
  return true;
}

bool RoomClient::join_random_room() {
  if (state_ != ClientState::ConnectedToMaster) {
    log_.warning(logcat::room_client, std::string("join_random_room: not possible while ") + to_string(state_));
    return false;
  }
  state_ = ClientState::Joining;
  if (offline_) {
    local_inbox_.push_back(JoinedRoomMsg{"offline room", 1, true, true, 1, 1, {{1, nickname_}}, -1});
    return true;
  }
  send(JoinRandomMsg{});
  return true;
}

bool RoomClient::kick_player(int actor) {
  if (!is_master_client() || offline_ || actor == my_actor_ || !find_player(actor)) return false;
  send(KickPlayerMsg{static_cast<std::uint32_t>(actor)});
  return true;
}

bool RoomClient::leave_room(bool become_inactive) {
  if (state_ != ClientState::InRoom && state_ != ClientState::Joining) return false;
  state_ = ClientState::Leaving;
  if (offline_) {
    local_inbox_.push_back(LeftRoomMsg{});
    return true;
  }
  send(LeaveRoomMsg{become_inactive});
  return true;
}

void RoomClient::enter_room(const JoinedRoomMsg& m) {
  room_ = RoomInfo{m.name, static_cast<int>(m.players.size()), m.max_players, m.visible, m.open};
  my_actor_ = static_cast<int>(m.my_actor);
  master_actor_ = static_cast<int>(m.master_actor);
  players_.clear();
  for (const PlayerRecord& p : m.players) {
    int a = static_cast<int>(p.actor);
    players_.push_back(PlayerInfo{a, a == my_actor_ ? nickname_ : p.nickname, a == master_actor_, a == my_actor_});
  }
  room_level_ = m.level;
  view_owner_.clear();
  next_view_suffix_ = 1;
  state_ = ClientState::InRoom;
  in_lobby_ = false;
  rejoin_token_ = m.rejoin_token;
}

// ---- rejoin ------------------------------------------------------------------------------------
bool RoomClient::can_rejoin() const {
  return settings_.rejoin && !offline_ && limits_.rejoin_ttl_s > 0 && !rejoin_token_.empty() && room_.has_value();
}

void RoomClient::begin_reconnect() {
  state_ = ClientState::Reconnecting;
  reconnect_attempt_ = 0;
  reconnect_delay_s_ = std::max(0.1, settings_.reconnect_first_delay_s);
  reconnect_deadline_s_ = now_s_ + limits_.rejoin_ttl_s;
  next_reconnect_s_ = now_s_ + reconnect_delay_s_;
  rejoin_syncing_ = false;
  log_.warning(logcat::room_client, "link lost in room '" + room_->name + "'; reconnecting (the seat is kept " +
                                        std::to_string(limits_.rejoin_ttl_s) + " s)");
  each_listener([](RoomListener& l) { l.on_reconnecting(0); });
}

void RoomClient::schedule_reconnect() {
  reconnect_delay_s_ = std::min(settings_.reconnect_max_delay_s, reconnect_delay_s_ * 2);
  next_reconnect_s_ = now_s_ + reconnect_delay_s_;
}

void RoomClient::reconnect_step(double now_s) {
  if (next_reconnect_s_ >= 0) {
    if (now_s >= reconnect_deadline_s_) {
      drop_link(DisconnectCause::ConnectionLost, 0, "could not get back into the room in time");
      return;
    }
    if (now_s < next_reconnect_s_) return;
    next_reconnect_s_ = -1;
    ++reconnect_attempt_;
    try_deadline_s_ = now_s + settings_.connect_timeout_ms / 1000.0 + settings_.hello_timeout_s;
    log_.info(logcat::room_client, "reconnecting, try " + std::to_string(reconnect_attempt_));
    if (!transport_->connect()) {
      schedule_reconnect();
      return;
    }
    int attempt = reconnect_attempt_;
    each_listener([&](RoomListener& l) { l.on_reconnecting(attempt); });
  } else if (now_s > try_deadline_s_) {
    transport_->disconnect();
    schedule_reconnect();
  }
}

void RoomClient::rejoin_room(const JoinedRoomMsg& m) {
  std::vector<PlayerInfo> before = std::move(players_);
  int old_master = master_actor_;
  room_ = RoomInfo{m.name, static_cast<int>(m.players.size()), m.max_players, m.visible, m.open};
  my_actor_ = static_cast<int>(m.my_actor);
  master_actor_ = static_cast<int>(m.master_actor);
  players_.clear();
  for (const PlayerRecord& p : m.players) {
    int a = static_cast<int>(p.actor);
    players_.push_back(PlayerInfo{a, a == my_actor_ ? nickname_ : p.nickname, a == master_actor_, a == my_actor_});
  }
  rejoin_token_ = m.rejoin_token;
  state_ = ClientState::InRoom;
  reconnect_attempt_ = 0;
  rejoin_syncing_ = true;
  rejoin_unseen_.clear();
  for (const auto& [view, owner] : view_owner_) rejoin_unseen_.push_back(view);
  for (const PlayerInfo& p : before)
    if (!find_player(p.actor)) each_listener([&](RoomListener& l) { l.on_player_left(p); });
  for (const PlayerInfo& p : players_)
    if (std::none_of(before.begin(), before.end(), [&](const PlayerInfo& b) { return b.actor == p.actor; }))
      each_listener([&](RoomListener& l) { l.on_player_entered(p); });
  if (master_actor_ != old_master)
    if (const PlayerInfo* mp = find_player(master_actor_)) {
      PlayerInfo copy = *mp;
      each_listener([&](RoomListener& l) { l.on_master_switched(copy); });
    }
  if (m.level != room_level_) {
    room_level_ = m.level;
    if (scene_sync_ && room_level_ >= 0) begin_level_load(room_level_);
  }
}

void RoomClient::finish_rejoin() {
  rejoin_syncing_ = false;
  for (int view : rejoin_unseen_)
    if (view_owner_.erase(view) > 0) each_listener([&](RoomListener& l) { l.on_destroy(view); });
  rejoin_unseen_.clear();
  log_.info(logcat::room_client, "rejoined room '" + room_->name + "' as actor " + std::to_string(my_actor_));
  each_listener([](RoomListener& l) { l.on_rejoined(); });
}

void RoomClient::clear_room() {
  room_.reset();
  rejoin_token_.clear();
  rejoin_syncing_ = false;
  rejoin_unseen_.clear();
  players_.clear();
  my_actor_ = 0;
  master_actor_ = 0;
  view_owner_.clear();
  streams_sent_.clear();
  room_level_ = -1;
  level_loading_ = false;
  level_progress_ = 1;
  held_.clear();
}

// ---- players -----------------------------------------------------------------------------------
const PlayerInfo* RoomClient::find_player(int actor) const {
  for (const PlayerInfo& p : players_)
    if (p.actor == actor) return &p;
  return nullptr;
}
PlayerInfo* RoomClient::find_player_mut(int actor) {
  for (PlayerInfo& p : players_)
    if (p.actor == actor) return &p;
  return nullptr;
}
void RoomClient::refresh_master_flags() {
  for (PlayerInfo& p : players_) p.is_master = p.actor == master_actor_;
}

void RoomClient::set_nickname(const std::string& nickname) {
  if (!check_length(nickname, limits_.max_nickname_bytes, "nickname")) return;
  for (unsigned char c : nickname)
    if (c < 0x20 || c == 0x7F) {
      log_.warning(logcat::room_client, "nickname with control characters; not set");
      return;
    }
  nickname_ = nickname;
  if (PlayerInfo* me = find_player_mut(my_actor_)) me->nickname = nickname;
  if (is_connected() && !offline_) send(SetNicknameMsg{nickname});
}

// ---- scene sync --------------------------------------------------------------------------------
void RoomClient::begin_level_load(int level) {
  // The flag must be set before the callback. A listener that loads at once may report 1.0 from
  // inside it; with the flag set afterwards that report would be ignored and object events would
  // stay held.
  level_loading_ = true;
  level_progress_ = 0;
  each_listener([&](RoomListener& l) { l.on_load_level(level); });
}

void RoomClient::load_level(int level) {
  // Only the master, with scene sync on, sets the level for the room; otherwise the load is purely
  // local. The master starts its own load without waiting for a reply.
  if (in_room() && is_master_client() && scene_sync_) {
    room_level_ = level;
    send(LoadLevelMsg{level});
  }
  begin_level_load(level);
}

void RoomClient::report_level_progress(float progress) {
  // NaN would pass through clamp unchanged, so it is refused here.
  if (!std::isfinite(progress)) return;
  level_progress_ = std::clamp(progress, 0.0f, 1.0f);
  // Only a full 1.0 ends the load: 0.99 is just recorded, and a repeated 1.0 finds no load
  // running.
  if (level_progress_ < 1.0f || !level_loading_) return;
  level_loading_ = false;
  // Held events go in arrival order; one of them may start another load and hold the rest.
  while (!held_.empty() && !level_loading_) {
    ServerMessage m = std::move(held_.front());
    held_.pop_front();
    handle(m);
  }
}

// ---- networked objects -------------------------------------------------------------------------
int RoomClient::owner_of(int view_id) const {
  if (!in_room()) return 0;
  // Scene views have no entry of their own; they belong to whoever is master, so they change hands
  // when the master does. 0 stands for an unknown view or no room.
  if (is_scene_view(view_id)) return master_actor_;
  auto it = view_owner_.find(view_id);
  return it == view_owner_.end() ? 0 : it->second;
}

int RoomClient::instantiate(const std::string& template_name, Vec3 pos, Quat rot, Values data, bool room_object) {
  if (!in_room()) {
    log_.warning(logcat::room_client, "instantiate '" + template_name + "': not in a room");
    return 0;
  }
  std::string why;
  if (!check_length(template_name, limits_.max_template_bytes, "template name")) return 0;
  if (!finite(pos) || !finite(rot) || !values_fit(data, limits_, why)) {
    log_.warning(logcat::room_client,
                 "instantiate '" + template_name + "': position, rotation or data not sendable " + why);
    return 0;
  }
  int view = 0;
  for (int tries = 0; tries < kViewIdsPerActor - 1; ++tries) {
    int candidate = my_actor_ * kViewIdsPerActor + next_view_suffix_;
    next_view_suffix_ = next_view_suffix_ % (kViewIdsPerActor - 1) + 1;
    if (!view_owner_.contains(candidate)) {
      view = candidate;
      break;
    }
  }
  if (view == 0) {
    log_.error(logcat::room_client, "instantiate '" + template_name + "': all view ids of this player are in use");
    return 0;
  }
  if (!encode_checked(InstantiateMsg{template_name, static_cast<std::uint32_t>(view), pos, rot, data, room_object},
                      "instantiate", template_name))
    return 0;
  send_encoded(kChannelControl);
  view_owner_[view] = my_actor_;
  InstantiateEvent ev{view, my_actor_, template_name, pos, rot, std::move(data), true};
  each_listener([&](RoomListener& l) { l.on_instantiate(ev); });
  return view;
}

bool RoomClient::destroy(int view_id) {
  if (!in_room()) return false;
  if (owner_of(view_id) != my_actor_) {
    log_.warning(logcat::room_client, "destroy of view " + std::to_string(view_id) + " refused: not its owner");
    return false;
  }
  view_owner_.erase(view_id);
  send(DestroyMsg{static_cast<std::uint32_t>(view_id)});
  each_listener([&](RoomListener& l) { l.on_destroy(view_id); });
  return true;
}

// ---- remote calls ------------------------------------------------------------------------------
bool RoomClient::rpc(int view_id, const std::string& method, Target target, Values args, bool buffered) {
  if (!in_room()) {
    log_.warning(logcat::room_client, "rpc '" + method + "': not in a room");
    return false;
  }
  std::string why;
  if (view_id <= 0 || !check_length(method, limits_.max_method_bytes, "method name")) return false;
  if (!values_fit(args, limits_, why)) {
    log_.warning(logcat::room_client, "rpc '" + method + "' not sent: " + why);
    return false;
  }
  if (!encode_checked(RpcMsg{static_cast<std::uint32_t>(view_id), method, target, buffered, args}, "rpc", method))
    return false;
  bool run_here = target == Target::All || (target == Target::MasterClient && is_master_client());
  bool send_out = !(target == Target::MasterClient && is_master_client());
  if (send_out) send_encoded(kChannelControl);
  if (run_here) {
    RpcEvent ev{view_id, my_actor_, method, std::move(args)};
    each_listener([&](RoomListener& l) { l.on_rpc(ev); });
  }
  return true;
}

// ---- state streams -----------------------------------------------------------------------------
bool RoomClient::send_voice(std::uint16_t seq, ByteView frame) {
  if (!in_room() || offline_ || !transport_ || frame.empty() || frame.size() > WireLimits::kMaxVoiceFrame) return false;
  encode(ClientMessage(VoiceMsg{seq, Bytes(frame.begin(), frame.end())}), scratch_);
  send_encoded(kChannelVoice);
  return true;
}

// ---- state streams -----------------------------------------------------------------------------
bool RoomClient::take_stream_tick(double now_s) {
  // Each true result uses up the tick, so ask once per frame and then send all streams. A rate of
  // 0 or less turns streams off.
  if (!in_room() || settings_.stream_rate_hz <= 0) return false;
  double period = 1.0 / settings_.stream_rate_hz;
  // With 10 Hz and a tick due at 5.0, a call at 5.03 sets the next to 5.1, while one at 5.25 is
  // more than a period late and sets 5.35. The 1e-9 absorbs rounding when the call falls right on
  // the tick.
  if (next_stream_s_ < 0 || now_s + 1e-9 >= next_stream_s_) {
    // Keep the cadence, but do not burst to catch up after a long frame.
    next_stream_s_ = (next_stream_s_ < 0 || now_s - next_stream_s_ > period) ? now_s + period : next_stream_s_ + period;
    return true;
  }
  return false;
}

bool RoomClient::send_stream(int view_id, Values values) {
  if (!in_room() || !is_mine(view_id)) return false;
  std::string why;
  if (!values_fit(values, limits_, why)) {
    log_.warning(logcat::room_client, "stream of view " + std::to_string(view_id) + " not sent: " + why);
    return false;
  }
  // Positions travel in fixed point within the level bounds: one outside them is held at
  // the bound (never wrapped to the far side), said once until it is back within them.
  if (clamp_stream_values(values) > 0) {
    if (std::find(clamped_views_.begin(), clamped_views_.end(), view_id) == clamped_views_.end()) {
      clamped_views_.push_back(view_id);
      log_.warning(logcat::room_client, "stream of view " + std::to_string(view_id) +
                                            ": a position outside the level bounds is held at the bound");
    }
  } else {
    std::erase(clamped_views_, view_id);
  }
  StreamMsg m{static_cast<std::uint32_t>(view_id), std::move(values)};
  StreamsSent& s = streams_sent_[view_id];
  m.tick = s.next_tick;
  s.next_tick = static_cast<std::uint8_t>(s.next_tick == 255 ? 1 : s.next_tick + 1);
  // Against the newest state the server has acknowledged, while it still holds it; a
  // whole state every second all the same, so a lost acknowledgement or a server that
  // lost its copy costs at most that long.
  if (s.acked >= 0 && s.since_whole + 1 < kStreamWholeEvery) {
    int slot = s.acked % kStreamHistory;
    auto age = static_cast<std::uint8_t>(m.tick - s.acked - (m.tick < s.acked ? 1 : 0));  // ticks skip 0
    const Values& base = s.states[slot];
    if (s.held[slot] && s.ticks[slot] == s.acked && age > 0 && age < kStreamHistory && base.size() == m.values.size()) {
      for (std::size_t i = 0; i < m.values.size() && i < 64; ++i)
        if (m.values[i] == base[i]) m.omitted |= std::uint64_t{1} << i;
      if (m.omitted != 0) m.baseline_age = age;
    }
  }
  s.since_whole = m.baseline_age == 0 ? 0 : s.since_whole + 1;
  int slot = m.tick % kStreamHistory;
  s.ticks[slot] = m.tick;
  s.held[slot] = true;
  s.states[slot] = m.values;
  if (!encode_checked(m, "stream of view", std::to_string(view_id))) return false;
  send_encoded(kChannelStream);
  return true;
}

// ---- cluster redirects --------------------------------------------------------------------------
void RoomClient::report_join_failed(Op op, int code, const std::string& message) {
  switch (op) {
    case Op::CreateRoom: each_listener([&](RoomListener& l) { l.on_create_room_failed(code, message); }); break;
    case Op::JoinRoom: each_listener([&](RoomListener& l) { l.on_join_room_failed(code, message); }); break;
    case Op::JoinRandom: each_listener([&](RoomListener& l) { l.on_join_random_failed(code, message); }); break;
    case Op::Rejoin: break;
  }
}

// The old link closes and a new one opens; done outside the transport's own service().
bool RoomClient::switch_node(const std::string& address) {
  std::unique_ptr<ClientTransport> next = transport_factory_ ? transport_factory_(address) : nullptr;
  if (transport_) {
    transport_->flush();
    transport_->disconnect();
  }
  transport_ = std::move(next);
  hello_sent_ = false;
  hello_deadline_s_ = -1;
  in_lobby_ = false;
  redirect_deadline_s_ = now_s_ + settings_.connect_timeout_ms / 1000.0 + settings_.hello_timeout_s;
  if (!transport_ || !transport_->connect()) return false;
  server_address_ = address;
  return true;
}

void RoomClient::follow_redirect() {
  RedirectMsg r = std::move(*redirect_);
  redirect_.reset();
  if (state_ != ClientState::Joining) return;
  if (home_address_.empty() || !following_) home_address_ = server_address_;
  if (++redirect_hops_ > 3 || !transport_factory_ || r.address.empty()) {
    following_ = r;
    redirect_failed(!transport_factory_ ? "this connection cannot follow a redirect" : "too many redirects");
    return;
  }
  log_.info(logcat::room_client, "room '" + r.room + "' is on " + r.address + "; going there");
  following_ = r;
  if (!switch_node(r.address)) redirect_failed("cannot reach the room's server at " + r.address);
}

void RoomClient::redirect_failed(const std::string& why) {
  Op op = following_ ? following_->op : going_home_.value_or(Op::JoinRoom);
  bool was_home = going_home_.has_value();
  following_.reset();
  redirect_hops_ = 0;
  log_.warning(logcat::room_client, "join: " + why);
  // Back where the join started; the failure is reported once we are there.
  if (!was_home && !home_address_.empty() && switch_node(home_address_)) {
    going_home_ = op;
    going_home_why_ = why;
    state_ = ClientState::Joining;
    return;
  }
  going_home_.reset();
  drop_link(DisconnectCause::ConnectionLost, code::kDirectoryUnavailable, why);
}

// ---- incoming ----------------------------------------------------------------------------------
bool RoomClient::is_object_event(const ServerMessage& m) const {
  return std::holds_alternative<InstantiatedMsg>(m) || std::holds_alternative<DestroyedMsg>(m) ||
         std::holds_alternative<RpcCallMsg>(m) || std::holds_alternative<StreamDataMsg>(m) ||
         std::holds_alternative<RoomSyncedMsg>(m) || std::holds_alternative<OwnerChangedMsg>(m);
}

void RoomClient::dispatch_object_event(ServerMessage& msg) {
  std::visit(
      Overloaded{[&](InstantiatedMsg& m) {
                   int view = static_cast<int>(m.view_id), owner = static_cast<int>(m.owner);
                   // A room object keeps its maker's view id after the room hands it on.
                   if (!is_actor_view_id(view, owner) && !m.room_object) {
                     log_.warning(logcat::room_client, "instantiation with view " + std::to_string(view) +
                                                           " outside its owner's range ignored");
                     return;
                   }
                   // A rejoin's replay names the objects we kept: they are not made twice.
                   if (rejoin_syncing_)
                     if (auto it = view_owner_.find(view); it != view_owner_.end()) {
                       std::erase(rejoin_unseen_, view);
                       // A room object handed over while we were away: same object, new owner.
                       if (it->second != owner && m.room_object) {
                         it->second = owner;
                         each_listener([&](RoomListener& l) { l.on_owner_changed(view, owner); });
                       }
                       if (it->second == owner) return;
                     }
                   view_owner_[view] = owner;
                   InstantiateEvent ev{
                       view, owner, std::move(m.template_name), m.pos, m.rot, std::move(m.data), owner == my_actor_};
                   each_listener([&](RoomListener& l) { l.on_instantiate(ev); });
                 },
                 [&](DestroyedMsg& m) {
                   int view = static_cast<int>(m.view_id);
                   view_owner_.erase(view);
                   each_listener([&](RoomListener& l) { l.on_destroy(view); });
                 },
                 [&](RpcCallMsg& m) {
                   RpcEvent ev{static_cast<int>(m.view_id), static_cast<int>(m.sender), std::move(m.method),
                               std::move(m.args)};
                   each_listener([&](RoomListener& l) { l.on_rpc(ev); });
                 },
                 [&](StreamDataMsg& m) {
                   StreamEvent ev{static_cast<int>(m.view_id), static_cast<int>(m.sender), m.values};
                   each_listener([&](RoomListener& l) { l.on_stream(ev); });
                 },
                 [&](RoomSyncedMsg&) {
                   if (rejoin_syncing_) finish_rejoin();
                 },
                 // ---- room-object hand-over (a leaving owner's AI goes on under the master)
                 [&](OwnerChangedMsg& m) {
                   int view = static_cast<int>(m.view_id), owner = static_cast<int>(m.owner);
                   auto it = view_owner_.find(view);
                   if (it == view_owner_.end() || find_player(owner) == nullptr) return;  // stale or unknown
                   it->second = owner;
                   each_listener([&](RoomListener& l) { l.on_owner_changed(view, owner); });
                 },
                 [](auto&) {}},
      msg);
}

void RoomClient::handle(ServerMessage& msg) {
  if (is_object_event(msg)) {
    if (!in_room()) return;
    if (level_loading_) {
      if (!std::holds_alternative<StreamDataMsg>(msg)) held_.push_back(std::move(msg));
      return;
    }
    dispatch_object_event(msg);
    return;
  }
  std::visit(
      Overloaded{[&](WelcomeMsg& m) {
                   if (state_ == ClientState::Reconnecting) {
                     limits_ = m.limits;
                     send(RejoinMsg{room_->name, static_cast<std::uint32_t>(my_actor_), rejoin_token_});
                     return;
                   }
                   if (going_home_) {
                     limits_ = m.limits;
                     Op op = *going_home_;
                     going_home_.reset();
                     state_ = ClientState::ConnectedToMaster;
                     report_join_failed(op, code::kDirectoryUnavailable, going_home_why_);
                     return;
                   }
                   if (following_) {
                     limits_ = m.limits;
                     redirect_deadline_s_ = now_s_ + settings_.hello_timeout_s + 5;  // for the join itself
                     if (state_ == ClientState::Leaving) {                           // left before we got there
                       following_.reset();
                       state_ = ClientState::ConnectedToMaster;
                       each_listener([](RoomListener& l) { l.on_left_room(); });
                       return;
                     }
                     send(JoinRoomMsg{following_->room, following_->ticket});
                     return;
                   }
                   if (state_ != ClientState::Connecting && !offline_) return;
                   limits_ = m.limits;
                   // Offline, a room may already be asked for before this welcome is delivered.
                   if (state_ == ClientState::Connecting) state_ = ClientState::ConnectedToMaster;
                   log_.info(logcat::room_client, "Connected to Master");
                   each_listener([](RoomListener& l) { l.on_connected_to_master(); });
                 },
                 [&](DroppedMsg& m) {
                   log_.warning(logcat::room_client, "dropped by the server: " + m.reason);
                   drop_link(DisconnectCause::DroppedByServer, m.code, m.reason);
                 },
                 [&](LobbyJoinedMsg&) {
                   in_lobby_ = true;
                   log_.info(logcat::room_client, "Joined Lobby");
                   each_listener([](RoomListener& l) { l.on_joined_lobby(); });
                 },
                 [&](RoomListMsg& m) {
                   if (!in_lobby_) return;
                   each_listener([&](RoomListener& l) { l.on_room_list_update(m.entries); });
                 },
                 [&](JoinedRoomMsg& m) {
                   if (state_ == ClientState::Reconnecting) {
                     rejoin_room(m);
                     return;
                   }
                   if (state_ != ClientState::Joining) return;
                   following_.reset();
                   redirect_hops_ = 0;
                   enter_room(m);
                   each_listener([](RoomListener& l) { l.on_joined_room(); });
                   if (scene_sync_ && room_level_ >= 0 && !is_master_client()) begin_level_load(room_level_);
                 },
                 [&](OpFailedMsg& m) {
                   if (m.op == Op::Rejoin) {
                     if (state_ == ClientState::Reconnecting)
                       drop_link(DisconnectCause::ConnectionLost, m.code, "could not rejoin: " + m.message);
                     return;
                   }
                   // A leave sent while the join was pending ends here too: the server has no room
                   // to take us out of.
                   if (state_ == ClientState::Joining || state_ == ClientState::Leaving)
                     state_ = ClientState::ConnectedToMaster;
                   // On a redirect's node, the failure is the one of the request the game made.
                   Op op = m.op;
                   if (following_ && m.op == Op::JoinRoom) op = following_->op;
                   following_.reset();
                   redirect_hops_ = 0;
                   report_join_failed(op, m.code, m.message);
                 },
                 [&](RedirectMsg& m) {
                   if (state_ != ClientState::Joining || redirect_ || going_home_) return;
                   if (following_ && m.op == Op::JoinRoom) m.op = following_->op;
                   redirect_ = std::move(m);
                 },
                 [&](ServerNoticeMsg& m) {
                   std::string text = std::move(m.text);
                   each_listener([&](RoomListener& l) { l.on_server_notice(text); });
                 },
                 [&](DirectoryStatusMsg& m) {
                   if (m.available == directory_available_) return;
                   directory_available_ = m.available;
                   log_.info(logcat::room_client,
                             m.available ? "room directory available again" : "room directory unavailable");
                   bool up = m.available;
                   each_listener([&](RoomListener& l) { l.on_directory_status(up); });
                 },
                 [&](LeftRoomMsg&) {
                   if (!room_ && state_ != ClientState::Leaving) return;
                   clear_room();
                   state_ = ClientState::ConnectedToMaster;
                   each_listener([](RoomListener& l) { l.on_left_room(); });
                 },
                 [&](PlayerEnteredMsg& m) {
                   if (!in_room() || find_player(static_cast<int>(m.player.actor))) return;
                   players_.push_back(PlayerInfo{static_cast<int>(m.player.actor), m.player.nickname, false, false});
                   room_->player_count = static_cast<int>(players_.size());
                   PlayerInfo p = players_.back();
                   each_listener([&](RoomListener& l) { l.on_player_entered(p); });
                 },
                 [&](PlayerLeftMsg& m) {
                   if (!in_room()) return;
                   auto it = std::find_if(players_.begin(), players_.end(),
                                          [&](const PlayerInfo& p) { return p.actor == static_cast<int>(m.actor); });
                   if (it == players_.end() || it->is_local) return;
                   PlayerInfo gone = *it;
                   players_.erase(it);
                   room_->player_count = static_cast<int>(players_.size());
                   each_listener([&](RoomListener& l) { l.on_player_left(gone); });
                 },
                 [&](MasterChangedMsg& m) {
                   if (!in_room() || !find_player(static_cast<int>(m.actor))) return;
                   master_actor_ = static_cast<int>(m.actor);
                   refresh_master_flags();
                   PlayerInfo p = *find_player(master_actor_);
                   each_listener([&](RoomListener& l) { l.on_master_switched(p); });
                 },
                 [&](NicknameChangedMsg& m) {
                   PlayerInfo* p = in_room() ? find_player_mut(static_cast<int>(m.actor)) : nullptr;
                   if (!p) return;
                   p->nickname = m.nickname;
                   PlayerInfo copy = *p;
                   each_listener([&](RoomListener& l) { l.on_player_nickname_changed(copy); });
                 },
                 [&](LevelLoadMsg& m) {
                   if (!in_room()) return;
                   room_level_ = m.level;
                   if (scene_sync_) begin_level_load(m.level);
                 },
                 [&](PlayerInactiveMsg& m) {
                   PlayerInfo* p = in_room() ? find_player_mut(static_cast<int>(m.actor)) : nullptr;
                   if (!p || p->is_local) return;
                   p->inactive = true;
                   PlayerInfo copy = *p;
                   each_listener([&](RoomListener& l) { l.on_player_inactive(copy); });
                 },
                 [&](PlayerActiveMsg& m) {
                   PlayerInfo* p = in_room() ? find_player_mut(static_cast<int>(m.actor)) : nullptr;
                   if (!p || !p->inactive) return;
                   p->inactive = false;
                   PlayerInfo copy = *p;
                   each_listener([&](RoomListener& l) { l.on_player_active(copy); });
                 },
                 [&](StreamAckMsg& m) {
                   auto it = streams_sent_.find(static_cast<int>(m.view_id));
                   if (it == streams_sent_.end()) return;
                   StreamsSent& s = it->second;
                   int slot = m.tick % kStreamHistory;
                   // Only a state we still hold as sent can be a baseline.
                   if (s.held[slot] && s.ticks[slot] == m.tick) s.acked = m.tick;
                 },
                 [&](RefusedMsg& m) {
                   if (!in_room()) return;
                   int view = static_cast<int>(m.view_id);
                   log_.warning(logcat::room_client,
                                std::string(m.what == RefusedWhat::Instantiate ? "instantiation" : "buffered call") +
                                    " on view " + std::to_string(view) + " refused by the server: " + m.message);
                   // Nobody else has the object, so our own copy goes as well.
                   if (m.what == RefusedWhat::Instantiate && owner_of(view) == my_actor_ && !is_scene_view(view)) {
                     view_owner_.erase(view);
                     each_listener([&](RoomListener& l) { l.on_destroy(view); });
                   }
                   RefusedEvent ev{m.what, view, m.code, m.message};
                   each_listener([&](RoomListener& l) { l.on_refused(ev); });
                 },
                 [](auto&) {}},
      msg);
}

}  // namespace hw::net
