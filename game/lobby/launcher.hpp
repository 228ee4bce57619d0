#pragma once
// Launcher: the lobby's connection, room and player-list logic. It hears the room
// service's callbacks while enabled and owns one scene network view for the "Button2"
// remote call, which refreshes every client's player-count label.
//
// Flow: connect in the stored region -> join the lobby (room list kept in the per-world
// room cache) -> create a room (public or hidden, random five-digit name), join one by
// typed name, from the list or at random (a retry every second) -> in the room, the
// master sees the start button and loads the match loading scene for everybody ->
// leaving goes back to the main menu. Failures show on the "error" panel.
#include <map>
#include <optional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "net/room_client.hpp"

namespace hw::game {

// The rooms known from the service's room-list updates, by name. One per world; it
// outlives the lobby component.
struct RoomCache {
  std::map<std::string, net::RoomListEntry> rooms;
};

class Launcher : public engine::NetworkBehaviour {
 public:
  // The lobby component of the current scene, or nullptr.
  static Launcher* Instance(engine::World& world);
  static std::map<std::string, net::RoomListEntry>& cachedRoomList(engine::World& world);

  engine::Ref<engine::ui::InputField> roomNameInputField;
  engine::Ref<engine::ui::Text> errorText;
  engine::Ref<engine::ui::Text> errorText2;
  engine::Ref<engine::ui::Text> roomNameText;
  engine::Ref<engine::ui::Text> Players;
  engine::Ref<engine::GameObject> roomListContent;
  std::string roomListItemPrefab;  // template name; the row carries a RoomListItem
  engine::Ref<engine::GameObject> playerListContent;
  std::string PlayerListItemPrefab;  // template name; the row carries a PlayerListItem
  engine::Ref<engine::GameObject> startGameButton;
  std::string REGION;
  net::RoomOptions roomOptions;
  net::ClientSettings ServerConfig;
  std::string language;

  // ---- bound to the lobby's buttons ----
  void CreateRoom();
  void CreateRoomClose();
  void GameWithFr();
  void GameWithFrSearch();
  void JoinRoom(const net::RoomListEntry& info);
  void JoinRandomRoomS();
  void ChangeFuel();
  void CancelSearch();
  void StartGame();
  void LeaveRoom();
  // Remote call from Button(): refreshes this client's label.
  void Button2();

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
  void on_first_active() override;

  void on_connected_to_master() override;
  void on_joined_lobby() override;
  void on_room_list_update(const std::vector<net::RoomListEntry>& roomList) override;
  void on_create_room_failed(int returnCode, const std::string& message) override;
  void on_join_room_failed(int returnCode, const std::string& message) override;
  // Cluster mode: the shared room list went away; the error panel says so (its return
  // brings the list back, refreshed once the list is there again).
  void on_directory_status(bool available) override;
  void on_joined_room() override;
  void on_left_room() override;
  void on_player_entered(const net::PlayerInfo& newPlayer) override;
  void on_player_left(const net::PlayerInfo& otherPlayer) override;
  void on_master_switched(const net::PlayerInfo& newMaster) override;

 private:
  net::RoomClient& client() const;
  void clear_cache();
  void open(const char* menu);
  void refresh_label();
  void Button();
  void create_with_options();
  void add_player_row(const net::PlayerInfo& player);
  void show_start_button(bool on);
  static void destroy_children(engine::GameObject* content);
};

}  // namespace hw::game
