#pragma once
// NetworkSystem: the world's link to the room service. It owns the world's RoomClient,
// services it at the start of each frame (callbacks arrive there, on the main thread),
// turns the client's object events into engine objects, and sends the state streams of
// owned views at the stream rate.
//
// - Networked instantiation builds the template on every client; the copy's NetworkView
//   gets its view id, owner and data before any of its hooks run.
// - Remote calls go to the first component on the view's object that has the method.
//   During the call, current_sender() names the sending actor.
// - The master's level load (scene sync) becomes an asynchronous scene load whose
//   progress is reported back to the room.
// - Outside a room, rpc() to All or the master runs locally only, and instantiate()
//   builds a local copy, so offline and not-yet-connected code paths behave alike.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.hpp"
#include "engine/core/call_args.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world_system.hpp"
#include "net/room_client.hpp"

namespace hw::engine {

class World;
class GameObject;
class NetworkView;
class NetworkBehaviour;
class NetStream;

class NetworkSystem : public WorldSystem, private net::RoomListener {
 public:
  explicit NetworkSystem(World& world);
  ~NetworkSystem() override;

  // The system of a world, added on first use.
  static NetworkSystem& of(World& world);

  net::RoomClient& client() { return *client_; }
  World& world() { return world_; }

  GameObject* instantiate(const std::string& template_name, const Vec3& position, const Quat& rotation,
                          const net::Values& data = {});
  // A room object: when its owner leaves, the room hands it to the master, which then owns
  // it where it stands (the AI and the spawners' objects), instead of destroying it.
  GameObject* instantiate_room_object(const std::string& template_name, const Vec3& position, const Quat& rotation,
                                      const net::Values& data = {});
  // Destroys the object on every client (owner only); outside a room, locally.
  void destroy(GameObject& object);
  bool rpc(NetworkView& view, const std::string& method, net::Target target, const CallArgs& args, bool buffered);

  NetworkView* view(int view_id) const;
  int current_sender() const { return current_sender_; }
  bool in_room() const { return client_->in_room(); }
  int local_actor() const { return client_->actor_number(); }

  // Progress of the level load the room asked for, 0..1 (1 when none is running).
  float level_loading_progress() const;

  // ---- used by NetworkView / NetworkBehaviour ----
  void register_view(NetworkView& v);
  void unregister_view(NetworkView& v);
  void add_callback_target(NetworkBehaviour& b);
  void remove_callback_target(NetworkBehaviour& b);

  // WorldSystem
  void frame_begin(World&) override;
  void send(World&) override;
  void object_removed(GameObject& o) override;

 private:
  template <class F>
  void each_target(F&& f);
  // net::RoomListener
  void on_connected_to_master() override;
  void on_joined_lobby() override;
  void on_left_lobby() override;
  void on_room_list_update(const std::vector<net::RoomListEntry>& entries) override;
  void on_create_room_failed(int code, const std::string& message) override;
  void on_join_room_failed(int code, const std::string& message) override;
  void on_directory_status(bool available) override;
  void on_join_random_failed(int code, const std::string& message) override;
  void on_joined_room() override;
  void on_left_room() override;
  void on_player_entered(const net::PlayerInfo& p) override;
  void on_player_left(const net::PlayerInfo& p) override;
  void on_master_switched(const net::PlayerInfo& p) override;
  void on_player_nickname_changed(const net::PlayerInfo& p) override;
  void on_disconnected(net::DisconnectCause cause, int code, const std::string& detail) override;
  void on_load_level(int level) override;
  void on_instantiate(const net::InstantiateEvent& ev) override;
  void on_destroy(int view_id) override;
  void on_owner_changed(int view_id, int owner) override;
  void on_rpc(const net::RpcEvent& ev) override;
  void on_stream(const net::StreamEvent& ev) override;
  void on_refused(const net::RefusedEvent& ev) override;
  void on_reconnecting(int attempt) override;
  void on_rejoined() override;
  void on_player_inactive(const net::PlayerInfo& p) override;
  void on_player_active(const net::PlayerInfo& p) override;
  void on_server_notice(const std::string& text) override;

  GameObject* instantiate_object(const std::string& template_name, const Vec3& position, const Quat& rotation,
                                 const net::Values& data, bool room_object);
  void serialize_observers(NetworkView& v, NetStream& stream);
  void dispatch_rpc(NetworkView& v, const std::string& method, const CallArgs& args, int sender);

  // Listening to a room client for as long as it lives: it lets go of the listener
  // itself, so nothing has to remember to.
  class Listening {
   public:
    Listening(net::RoomClient& client, net::RoomListener& listener) : client_(&client), listener_(&listener) {
      client_->add_listener(listener_);
    }
    ~Listening() { client_->remove_listener(listener_); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

   private:
    net::RoomClient* client_;
    net::RoomListener* listener_;
  };

  World& world_;
  std::unique_ptr<net::RoomClient> client_;
  std::unique_ptr<Listening> listening_;  // after client_: it goes first
  std::map<int, Ref<NetworkView>> views_;
  std::vector<Ref<NetworkBehaviour>> targets_;
  std::shared_ptr<AsyncOperation> level_load_;
  int level_load_index_ = -1;
  int current_sender_ = 0;
  int local_view_counter_ = 0;
};

}  // namespace hw::engine
