#include "engine/network/network_system.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/network/net_convert.hpp"
#include "engine/network/net_stream.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/network/network_view.hpp"

namespace hw::engine {

NetworkSystem::NetworkSystem(World& world) : world_(world) {
  // The client's lines join the world's log, so tests and the console see them in one place.
  Logger* log = &world.log();
  client_ = std::make_unique<net::RoomClient>(Logger(
      [log](const LogLine& line) { log->write(line.level, LogCategory(line.category), line.text); }, LogLevel::Info));
  listening_ = std::make_unique<Listening>(*client_, static_cast<net::RoomListener&>(*this));
}

NetworkSystem::~NetworkSystem() {
  listening_.reset();  // no callbacks into a system half gone while the client disconnects
  client_->disconnect();
}

NetworkSystem& NetworkSystem::of(World& world) {
  if (auto* s = world.system<NetworkSystem>()) return *s;
  return world.add_system<NetworkSystem>(world);
}

// ---- objects ---------------------------------------------------------------------------

GameObject* NetworkSystem::instantiate(const std::string& template_name, const Vec3& position, const Quat& rotation,
                                       const net::Values& data) {
  return instantiate_object(template_name, position, rotation, data, false);
}

GameObject* NetworkSystem::instantiate_room_object(const std::string& template_name, const Vec3& position,
                                                   const Quat& rotation, const net::Values& data) {
  return instantiate_object(template_name, position, rotation, data, true);
}

GameObject* NetworkSystem::instantiate_object(const std::string& template_name, const Vec3& position,
                                              const Quat& rotation, const net::Values& data, bool room_object) {
  if (!client_->in_room()) {
    // No room: a plain local copy that behaves as the player's own.
    GameObject* made = nullptr;
    world_.build([&] {
      made = world_.templates().instantiate(template_name, position, rotation);
      if (!made) return;
      if (auto* v = made->get_component<NetworkView>()) {
        v->instantiation_data_ = data;
        v->template_name_ = template_name;
      }
    });
    return made;
  }
  int id = client_->instantiate(template_name, to_net(position), to_net(rotation), data, room_object);
  if (id == 0) {
    world_.log().error(logcat::network, "Could not instantiate " + template_name + " over the network");
    return nullptr;
  }
  NetworkView* v = view(id);
  return v ? &v->game_object() : nullptr;
}

void NetworkSystem::destroy(GameObject& object) {
  NetworkView* v = object.get_component<NetworkView>();
  if (!v || !client_->in_room()) {
    world_.destroy(object);
    return;
  }
  if (!client_->destroy(v->view_id)) {
    world_.log().warning(logcat::network, "Network destroy of " + object.name() + " refused: not its owner");
  }
}

bool NetworkSystem::rpc(NetworkView& v, const std::string& method, net::Target target, const CallArgs& args,
                        bool buffered) {
  for (auto& c : v.game_object().components())
    if (!c->destroyed() && c->has_method(method) && !c->has_remote_method(method)) {
      world_.log().error(logcat::network, "Remote call " + method + " on " + v.game_object().name() +
                                              " not sent: the method is not declared callable by remote call");
      return false;
    }
  if (!client_->in_room()) {
    if (target != net::Target::Others) dispatch_rpc(v, method, args, client_->actor_number());
    return true;
  }
  if (v.view_id == 0) {
    world_.log().error(logcat::network,
                       "Remote call " + method + " on " + v.game_object().name() + ", which has no view id");
    return false;
  }
  return client_->rpc(v.view_id, method, target, to_net(args), buffered);
}

NetworkView* NetworkSystem::view(int view_id) const {
  auto it = views_.find(view_id);
  return it == views_.end() ? nullptr : it->second.get();
}

void NetworkSystem::register_view(NetworkView& v) {
  auto it = views_.find(v.view_id);
  if (it != views_.end() && it->second && it->second.get() != &v) {
    world_.log().error(logcat::network, "View id " + std::to_string(v.view_id) + " of " + v.game_object().name() +
                                            " is already used by " + it->second->game_object().name());
    return;
  }
  views_[v.view_id] = v.ref<NetworkView>();
  v.registered_ = true;
}

void NetworkSystem::unregister_view(NetworkView& v) {
  auto it = views_.find(v.view_id);
  // The entry is erased only if it is this view's or dead; another live view under the same id
  // must stay reachable.
  if (it != views_.end() && (it->second.get() == &v || !it->second)) views_.erase(it);
  v.registered_ = false;
}

void NetworkSystem::object_removed(GameObject& o) {
  // Clearing registered_ here means the view's own on_destroyed will not unregister it a second
  // time.
  if (auto* v = o.get_component<NetworkView>())
    if (v->registered_) unregister_view(*v);
}

void NetworkSystem::add_callback_target(NetworkBehaviour& b) {
  for (auto& t : targets_)
    if (t.get() == &b) return;
  targets_.push_back(b.ref<NetworkBehaviour>());
}

void NetworkSystem::remove_callback_target(NetworkBehaviour& b) {
  // The slot is emptied, not erased; each_target drops empty slots after its next walk.
  for (auto& t : targets_)
    if (t.get() == &b) t.reset();
}

template <class F>
void NetworkSystem::each_target(F&& f) {
  // A callback may enable or disable other listeners: walk a snapshot.
  std::vector<Ref<NetworkBehaviour>> snapshot = targets_;
  // A listener destroyed or disabled by an earlier callback in this walk is skipped by these two
  // checks, while one added during the walk first hears the next event.
  for (auto& r : snapshot)
    if (NetworkBehaviour* b = r.get())
      if (b->is_active_and_enabled()) f(static_cast<net::RoomListener&>(*b));
  std::erase_if(targets_, [](const Ref<NetworkBehaviour>& r) { return !r; });
}

// The observed components, in stream order: the view's list, else every behaviour on it.
void NetworkSystem::serialize_observers(NetworkView& v, NetStream& stream) {
  // Disabled behaviours are skipped on both sides, so owner and copies must have the same ones
  // enabled. If A writes two values and B one, a copy with A disabled hands A's first value to B.
  if (v.observed.empty()) {
    for (NetworkBehaviour* b : v.game_object().get_components<NetworkBehaviour>())
      if (b->is_active_and_enabled()) b->on_serialize_view(stream);
    return;
  }
  for (auto& o : v.observed)
    if (auto* b = dynamic_cast<NetworkBehaviour*>(o.get()))
      if (b->is_active_and_enabled()) b->on_serialize_view(stream);
}

// ---- frame -----------------------------------------------------------------------------

void NetworkSystem::frame_begin(World&) {
  // Servicing comes first, so a load requested by this frame's callbacks has its progress reported
  // in the same frame.
  client_->service(world_.time().unscaled_time());
  if (level_load_) {
    if (level_load_->is_done()) {
      level_load_.reset();
      client_->report_level_progress(1.0f);
    } else {
      // Capped so that 1.0 is reported only once the operation is done: progress of 1.0 with
      // is_done() still false goes out as 0.99.
      client_->report_level_progress(std::min(level_load_->progress(), 0.99f));
    }
  }
}

float NetworkSystem::level_loading_progress() const {
  if (!level_load_) return 1.0f;
  return level_load_->progress();
}

void NetworkSystem::send(World&) {
  // The stream tick is asked for only inside a room.
  if (!client_->in_room() || !client_->take_stream_tick(world_.time().unscaled_time())) return;
  for (auto& [id, ref] : views_) {
    NetworkView* v = ref.get();
    if (!v || !v->is_active_and_enabled() || !client_->is_mine(id)) continue;
    NetStream stream;
    serialize_observers(*v, stream);
    // A view whose behaviours wrote nothing sends no stream. The values are moved out, so the
    // stream must not be used afterwards.
    if (stream.count() > 0) client_->send_stream(id, std::move(stream.written()));
  }
}

// ---- room callbacks --------------------------------------------------------------------

void NetworkSystem::on_connected_to_master() {
  each_target([](net::RoomListener& l) { l.on_connected_to_master(); });
}
void NetworkSystem::on_joined_lobby() {
  each_target([](net::RoomListener& l) { l.on_joined_lobby(); });
}
void NetworkSystem::on_left_lobby() {
  each_target([](net::RoomListener& l) { l.on_left_lobby(); });
}
void NetworkSystem::on_room_list_update(const std::vector<net::RoomListEntry>& e) {
  each_target([&](net::RoomListener& l) { l.on_room_list_update(e); });
}
void NetworkSystem::on_create_room_failed(int code, const std::string& m) {
  each_target([&](net::RoomListener& l) { l.on_create_room_failed(code, m); });
}
void NetworkSystem::on_join_room_failed(int code, const std::string& m) {
  each_target([&](net::RoomListener& l) { l.on_join_room_failed(code, m); });
}
void NetworkSystem::on_directory_status(bool available) {
  each_target([&](net::RoomListener& l) { l.on_directory_status(available); });
}
void NetworkSystem::on_join_random_failed(int code, const std::string& m) {
  each_target([&](net::RoomListener& l) { l.on_join_random_failed(code, m); });
}
void NetworkSystem::on_joined_room() {
  each_target([](net::RoomListener& l) { l.on_joined_room(); });
}
void NetworkSystem::on_left_room() {
  each_target([](net::RoomListener& l) { l.on_left_room(); });
}
void NetworkSystem::on_player_entered(const net::PlayerInfo& p) {
  each_target([&](net::RoomListener& l) { l.on_player_entered(p); });
}
void NetworkSystem::on_player_left(const net::PlayerInfo& p) {
  each_target([&](net::RoomListener& l) { l.on_player_left(p); });
}
void NetworkSystem::on_master_switched(const net::PlayerInfo& p) {
  each_target([&](net::RoomListener& l) { l.on_master_switched(p); });
}
void NetworkSystem::on_player_nickname_changed(const net::PlayerInfo& p) {
  each_target([&](net::RoomListener& l) { l.on_player_nickname_changed(p); });
}
void NetworkSystem::on_disconnected(net::DisconnectCause cause, int code, const std::string& detail) {
  each_target([&](net::RoomListener& l) { l.on_disconnected(cause, code, detail); });
}
void NetworkSystem::on_refused(const net::RefusedEvent& ev) {
  each_target([&](net::RoomListener& l) { l.on_refused(ev); });
}
void NetworkSystem::on_reconnecting(int attempt) {
  each_target([&](net::RoomListener& l) { l.on_reconnecting(attempt); });
}
void NetworkSystem::on_rejoined() {
  each_target([](net::RoomListener& l) { l.on_rejoined(); });
}
void NetworkSystem::on_player_inactive(const net::PlayerInfo& p) {
  each_target([&](net::RoomListener& l) { l.on_player_inactive(p); });
}
void NetworkSystem::on_player_active(const net::PlayerInfo& p) {
  each_target([&](net::RoomListener& l) { l.on_player_active(p); });
}
void NetworkSystem::on_server_notice(const std::string& text) {
  each_target([&](net::RoomListener& l) { l.on_server_notice(text); });
}

void NetworkSystem::on_load_level(int level) {
  if (!world_.scenes().has(level)) {
    world_.log().error(logcat::network,
                       "The room asked for scene " + std::to_string(level) + ", which is not in the build");
    client_->report_level_progress(1.0f);
    return;
  }
  // The room and this client's own loading screen may both ask for the same scene, in
  // either order. Building it twice would run its start-up twice (a second avatar), so a
  // request for the scene already loading, or already shown, joins that one.
  if (level_load_ && !level_load_->is_done() && level_load_index_ == level) {
    client_->report_level_progress(std::min(level_load_->progress(), 0.99f));
    return;
  }
  if ((!level_load_ || level_load_->is_done()) && !world_.scenes().load_pending() &&
      world_.scenes().active_index() == level) {
    client_->report_level_progress(1.0f);
    return;
  }
  level_load_ = world_.scenes().load_async(level);
  level_load_index_ = level;
  client_->report_level_progress(0.0f);
  each_target([&](net::RoomListener& l) { l.on_load_level(level); });
}

void NetworkSystem::on_instantiate(const net::InstantiateEvent& ev) {
  GameObject* made = nullptr;
  NetworkView* v = nullptr;
  world_.build([&] {
    made = world_.templates().instantiate(ev.template_name, from_net(ev.position), from_net(ev.rotation));
    if (!made) return;
    v = made->get_component<NetworkView>();
    if (!v) {
      world_.log().error(logcat::network, "Template " + ev.template_name + " has no NetworkView on its root");
      return;
    }
    v->view_id = ev.view_id;
    v->owner_ = ev.owner;
    v->instantiation_data_ = ev.data;
    v->template_name_ = ev.template_name;
  });
  if (!made || !v) return;
  Ref<GameObject> keep = made->ref();
  for (NetworkBehaviour* b : made->get_components_in_children<NetworkBehaviour>(true)) {
    if (!keep) break;
    b->on_network_instantiate(ev);
  }
}

void NetworkSystem::on_owner_changed(int view_id, int owner) {
  if (NetworkView* v = view(view_id)) v->owner_ = owner;
}

void NetworkSystem::on_destroy(int view_id) {
  if (NetworkView* v = view(view_id)) world_.destroy(v->game_object());
}

void NetworkSystem::dispatch_rpc(NetworkView& v, const std::string& method, const CallArgs& args, int sender) {
  for (auto& c : v.game_object().components()) {
    if (c->destroyed() || !c->has_method(method)) continue;
    // Buttons and remote-call targets share a table: another player must not press ours.
    if (!c->has_remote_method(method)) {
      world_.log().warning(logcat::network, "Remote call " + method + " from actor " + std::to_string(sender) + " on " +
                                                v.game_object().name() +
                                                " refused: the method is not declared callable by remote call");
      return;
    }
    int before = current_sender_;
    current_sender_ = sender;
    c->call_method(method, args);
    current_sender_ = before;
    return;
  }
  world_.log().error(logcat::network, "Remote call " + method + " has no receiver on " + v.game_object().name());
}

void NetworkSystem::on_rpc(const net::RpcEvent& ev) {
  NetworkView* v = view(ev.view_id);
  if (!v) {
    world_.log().warning(logcat::network,
                         "Remote call " + ev.method + " for unknown view " + std::to_string(ev.view_id));
    return;
  }
  dispatch_rpc(*v, ev.method, from_net(ev.args), ev.sender);
}

void NetworkSystem::on_stream(const net::StreamEvent& ev) {
  NetworkView* v = view(ev.view_id);
  // A stream for an unknown or disabled view is dropped silently, unlike a remote call, which logs
  // a warning for an unknown view.
  if (!v || !v->is_active_and_enabled()) return;
  NetStream stream(ev.values, ev.sender);
  serialize_observers(*v, stream);
}

}  // namespace hw::engine
