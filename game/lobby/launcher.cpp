#include "game/lobby/launcher.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_connection.hpp"
#include "game/lobby/lobby_texts.hpp"
#include "game/lobby/menu.hpp"
#include "game/lobby/player_list_item.hpp"
#include "game/lobby/random.hpp"
#include "game/lobby/room_list_item.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game {

namespace {

// Maps a stored region code to the code put into the connection settings and the line logged for
// it.
struct RegionChoice {
  std::string_view stored;
  std::string_view fixed;
  std::string_view log_line;
};
// "" is handled with "eu".
constexpr RegionChoice kRegions[] = {
    {"eu", "eu", "Connecting to EU region"},
    {"ru", "ru", "Connecting to RU region"},
    {"us", "us", "Connecting to USA region"},
    {"asia", "asia", "Connecting to ASIA region"},
};

constexpr int kRoomNameMin = 10000;
// With the end excluded, names run from 10000 to 99998 and always have five digits.
constexpr int kRoomNameEnd = 99999;  // excluded

}  // namespace

// Gives the Launcher that registered itself last in on_created, or null when there is none.
Launcher* Launcher::Instance(engine::World& world) { return world.singleton<Launcher>().get(); }

// The cache hangs on the world, not on the component, so it can hold entries before this Launcher
// starts; on_first_active therefore clears it.
std::map<std::string, net::RoomListEntry>& Launcher::cachedRoomList(engine::World& world) {
  return world.shared<RoomCache>().rooms;
}

net::RoomClient& Launcher::client() const { return network().client(); }
void Launcher::clear_cache() { cachedRoomList(world()).clear(); }
void Launcher::open(const char* menu) { open_menu(world(), menu, "Launcher"); }

void Launcher::declare_methods(engine::MethodTable& t) {
  t.add("CreateRoom", &Launcher::CreateRoom);
  t.add("CreateRoomClose", &Launcher::CreateRoomClose);
  t.add("GameWithFr", &Launcher::GameWithFr);
  t.add("GameWithFrSearch", &Launcher::GameWithFrSearch);
  t.add("JoinRandomRoomS", &Launcher::JoinRandomRoomS);
  t.add("ChangeFuel", &Launcher::ChangeFuel);
  t.add("CancelSearch", &Launcher::CancelSearch);
  t.add("StartGame", &Launcher::StartGame);
  t.add("LeaveRoom", &Launcher::LeaveRoom);
  t.add("Button2", &Launcher::Button2).remote_call();
}

// ---- lifecycle ----------------------------------------------------------------------------

void Launcher::on_created() {
  // Read here so that REGION is filled before on_first_active chooses the region from it.
  REGION = keys::get(world().prefs(), keys::kRegion);
  roomOptions.max_players = 4;
  client().set_automatic_scene_sync(true);
  world().singleton<Launcher>() = ref<Launcher>();
}

void Launcher::on_first_active() {
  language = keys::get(world().prefs(), keys::kLanguage);
  clear_cache();
  // Any other stored value connects with the settings' own region and says nothing.
  std::string_view stored = REGION.empty() ? std::string_view("eu") : std::string_view(REGION);
  for (const RegionChoice& r : kRegions) {
    if (stored != r.stored) continue;
    ServerConfig.region = std::string(r.fixed);
    world().log().info(logcat::game, r.log_line);
    break;
  }
  auto& connection = world().shared<LobbyConnection>();
  bool started = connection.connect ? connection.connect(client(), ServerConfig) : client().connect(ServerConfig);
  if (!started) world().log().warning(logcat::game, "Launcher: could not start connecting to the room service");
}

// ---- connection and lobby -----------------------------------------------------------------

void Launcher::on_connected_to_master() {
  open(panels::kLoading);
  world().log().info(logcat::game, "Connected to Master");
  client().join_lobby();
  clear_cache();
}

void Launcher::on_joined_lobby() {
  open(panels::kFindRoom);
  clear_cache();
  world().log().info(logcat::game, "Joined Lobby");
}

// Accepts null, so callers can pass an unset ref straight through.
void Launcher::destroy_children(engine::GameObject* content) {
  if (!content) return;
  for (engine::Transform* child : content->transform().children()) content->world().destroy(child->game_object());
}

void Launcher::on_room_list_update(const std::vector<net::RoomListEntry>& roomList) {
  engine::GameObject* content = roomListContent.get();
  if (!content) world().log().error(logcat::game, "Launcher: roomListContent is not set");
  destroy_children(content);
  auto& cache = cachedRoomList(world());
  for (const net::RoomListEntry& entry : roomList) {
    if (entry.removed) cache.erase(entry.name);
    else cache[entry.name] = entry;
  }
  if (!content) return;
  for (const auto& [name, entry] : cache) {
    engine::GameObject* row =
        world().templates().instantiate(roomListItemPrefab, engine::Vec3(0, 0, 0), engine::Quat(1, 0, 0, 0), content);
    if (!row) return;  // the registry logged the unknown template
    if (auto* item = row->get_component_in_children<RoomListItem>(true)) item->SetUp(entry);
    else world().log().error(logcat::game, "Launcher: " + roomListItemPrefab + " has no RoomListItem");
  }
}

// ---- creating and joining -----------------------------------------------------------------

void Launcher::create_with_options() {
  clear_cache();
  engine::ui::InputField* field = roomNameInputField.get();
  std::string name = std::to_string(random_range(world(), kRoomNameMin, kRoomNameEnd));
  if (field) {
    field->set_text(name);
    name = field->text();
  } else {
    world().log().error(logcat::game, "Launcher: roomNameInputField is not set");
  }
  client().create_room(name, roomOptions);
}

void Launcher::CreateRoom() { create_with_options(); }

void Launcher::CreateRoomClose() {
  // The options stay hidden: a later CreateRoom of this lobby makes a hidden room too.
  roomOptions.visible = false;
  create_with_options();
}

void Launcher::GameWithFr() { open(panels::kCreateRoom); }

void Launcher::GameWithFrSearch() {
  engine::ui::InputField* field = roomNameInputField.get();
  if (!field) {
    world().log().error(logcat::game, "Launcher: roomNameInputField is not set");
    return;
  }
  client().join_room(field->text());
}

// Uses only the entry's name. The loading panel stays until a join callback opens another.
void Launcher::JoinRoom(const net::RoomListEntry& info) {
  client().join_room(info.name);
  open(panels::kLoading);
  clear_cache();
}

void Launcher::JoinRandomRoomS() {
  open(panels::kFindsRoom);
  // The first try comes without delay, then one every second, until on_joined_room or CancelSearch
  // cancels the timer by the same name.
  invoke_repeating("ChangeFuel", 0.0f, 1.0f);
}

void Launcher::ChangeFuel() {
  client().join_random_room();
  world().log().info(logcat::game, "z");
}

void Launcher::CancelSearch() {
  cancel_invoke("ChangeFuel");
  open(panels::kFindRoom);
}

// ---- in the room --------------------------------------------------------------------------

void Launcher::refresh_label() {
  // Outside a room, without a label or with an unknown language the label keeps its text.
  // Otherwise two players in a room for four give the prefix followed by "2/4".
  const auto& room = client().current_room();
  engine::ui::Text* label = Players.get();
  if (!room || !label) return;
  std::optional<int> slot = lobby_texts::language_slot(language);
  if (!slot) return;
  label->set_text(std::string(lobby_texts::kPlayersPrefix[static_cast<std::size_t>(*slot)]) +
                  std::to_string(room->player_count) + "/" + std::to_string(room->max_players));
}

// The remote end of Button. No count is sent: each client that receives the call reads its own
// room state.
void Launcher::Button2() { refresh_label(); }

// Updates the label here, then asks the clients in the room to do the same.
void Launcher::Button() {
  refresh_label();
  const auto& room = client().current_room();
  // Outside a room the count is 0, so the range test below also stops the remote call. The upper
  // bound equals the max_players set in on_created.
  int count = room ? room->player_count : 0;
  if (count < 1 || count > 4) return;
  if (engine::NetworkView* v = view()) v->rpc("Button2", net::Target::All);
}

void Launcher::show_start_button(bool on) {
  if (engine::GameObject* b = startGameButton.get()) b->set_active(on);
  else world().log().error(logcat::game, "Launcher: startGameButton is not set");
}

void Launcher::add_player_row(const net::PlayerInfo& player) {
  engine::GameObject* content = playerListContent.get();
  if (!content) {
    world().log().error(logcat::game, "Launcher: playerListContent is not set");
    return;
  }
  engine::GameObject* row =
      world().templates().instantiate(PlayerListItemPrefab, engine::Vec3(0, 0, 0), engine::Quat(1, 0, 0, 0), content);
  if (!row) return;
  if (auto* item = row->get_component_in_children<PlayerListItem>(true)) item->SetUp(player);
  else world().log().error(logcat::game, "Launcher: " + PlayerListItemPrefab + " has no PlayerListItem");
}

void Launcher::on_joined_room() {
  // The search timer has to stop here, or it would go on asking for random rooms from inside this
  // one.
  cancel_invoke("ChangeFuel");
  open(panels::kRoom);
  const auto& room = client().current_room();
  if (engine::ui::Text* t = roomNameText.get(); t && room) t->set_text(room->name);
  // The list is rebuilt in full from the client's players, so old rows must go first or names
  // would show twice. Later arrivals are added singly by on_player_entered.
  destroy_children(playerListContent.get());
  for (const net::PlayerInfo& p : client().players()) add_player_row(p);
  refresh_label();
  // Only the master client sees the start button; on_master_switched repeats this test when the
  // role moves.
  show_start_button(client().is_master_client());
  clear_cache();
}

void Launcher::on_player_entered(const net::PlayerInfo& newPlayer) {
  Button();
  refresh_label();
  clear_cache();
  add_player_row(newPlayer);
}

void Launcher::on_player_left(const net::PlayerInfo&) {
  Button();
  refresh_label();
}

void Launcher::on_master_switched(const net::PlayerInfo&) {
  // Asks the client again instead of using the argument, so the same line shows the button to the
  // new master and hides it from everyone else.
  show_start_button(client().is_master_client());
  refresh_label();
}

void Launcher::StartGame() {
  client().load_level(scene_index::kMatchLoading);
  clear_cache();
}

void Launcher::LeaveRoom() {
  // Must run before leave_room, because both the label and the remote call need the current room.
  Button();
  destroy_room_manager(world());
  open(panels::kExit);
  clear_cache();
  client().leave_room(true);
}

// Second half of leaving, run once the client reports that the room is left: it drops the
// connection and goes back to the menu scene.
void Launcher::on_left_room() {
  clear_cache();
  open(panels::kExit);
  client().disconnect();
  world().scenes().load(scene_index::kMenu);
}

// ---- failures -----------------------------------------------------------------------------

void Launcher::on_create_room_failed(int, const std::string& message) {
  // The prefix is the same in every language; the message from the failure is appended as it came.
  if (engine::ui::Text* t = errorText.get()) t->set_text(std::string(lobby_texts::kRoomCreationFailed) + message);
  open(panels::kError);
}

void Launcher::on_directory_status(bool available) {
  if (available) return;
  if (std::optional<int> slot = lobby_texts::language_slot(language)) {
    auto i = static_cast<std::size_t>(*slot);
    if (engine::ui::Text* t = errorText.get()) t->set_text(lobby_texts::kRoomListUnavailable[i]);
    if (engine::ui::Text* t = errorText2.get()) t->set_text(lobby_texts::kRoomListUnavailableHint[i]);
  }
  open(panels::kError);
}

void Launcher::on_join_room_failed(int, const std::string&) {
  // With an unknown language both texts stay as they were, but the error panel still opens.
  if (std::optional<int> slot = lobby_texts::language_slot(language)) {
    auto i = static_cast<std::size_t>(*slot);
    if (engine::ui::Text* t = errorText.get()) t->set_text(lobby_texts::kJoinFailed[i]);
    if (engine::ui::Text* t = errorText2.get()) t->set_text(lobby_texts::kJoinFailedHint[i]);
  }
  open(panels::kError);
}

}  // namespace hw::game
