#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "game/lobby/empty_list_note.hpp"
#include "game/lobby/lan_games.hpp"
#include "game/lobby/launcher.hpp"
#include "game/lobby/menu.hpp"
#include "game/lobby/multiplayer_menu.hpp"
#include "game/lobby/ping_count.hpp"
#include "game/scenes/register_scenes.hpp"
#include "game/scenes/scene_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

namespace {

const Texts kLoading{"Загрузка...", "Loading...", "Carregando...", "Завантаження..."};
const Texts kCreate{"Создать комнату", "Create room", "Criar sala", "Створити кімнату"};
const Texts kFriends{"Играть с друзьями", "Play with friends", "Jogar com amigos", "Грати з друзями"};
const Texts kRandom{"Быстрый поиск", "Quick search", "Busca rápida", "Швидкий пошук"};
const Texts kSearching{"Поиск комнаты...", "Searching for a room...", "Procurando uma sala...", "Пошук кімнати..."};
const Texts kCancel{"Отмена", "Cancel", "Cancelar", "Скасувати"};
const Texts kCreateHidden{"Создать закрытую комнату", "Create private room", "Criar sala privada",
                          "Створити закриту кімнату"};
const Texts kJoin{"Войти", "Join", "Entrar", "Увійти"};
const Texts kBack{"Назад", "Back", "Voltar", "Назад"};
const Texts kRoomId{"ID комнаты", "Room ID", "ID da sala", "ID кімнати"};
const Texts kStart{"Начать", "Start", "Iniciar", "Почати"};
const Texts kAddBot{"Добавить бота", "Add bot", "Adicionar bot", "Додати бота"};
const Texts kLeave{"Выйти", "Leave", "Sair", "Вийти"};
const Texts kOk{"ОК", "OK", "OK", "ОК"};
const Texts kLeaving{"Выход...", "Leaving...", "Saindo...", "Вихід..."};
const Texts kMultiplayer{"Сетевая игра", "Multiplayer", "Multijogador", "Мережева гра"};
const Texts kPing{"Пинг", "Ping", "Ping", "Пінг"};

// Makes a stretched panel and enters it in the manager's list. Both `open` and the object's active
// state come from `shown`, so the flag and what is on screen agree from the first frame. The name
// serves as object name and menu name alike, and that is the string OpenMenu calls pass.
Menu& add_panel(MenuManager& mm, GameObject& canvas, const char* name, bool shown) {
  GameObject& o = make_panel(canvas, name);
  auto& m = o.add_component<Menu>();
  m.menuName = name;
  m.open = shown;
  mm.menus.push_back(m.ref<Menu>());
  if (!shown) o.set_active(false);
  return m;
}

// Places a widget relative to the centre of its parent, with y growing upwards; the default size
// is that of a normal button.
Place at(float x, float y, float w = 420, float h = 90) { return Place{{0.5f, 0.5f}, {w, h}, {x, y}}; }

}  // namespace

// Searches by object name, so it depends on the literal used in build_lobby_scene. The result is
// null before that builder has run, or if the object has no Launcher component.
Launcher* lobby_launcher(SceneContext& ctx) {
  GameObject* o = ctx.world.find("Launcher");
  return o ? o->get_component<Launcher>() : nullptr;
}

void build_lobby_scene(SceneContext& ctx) {
  engine::World& w = ctx.world;
  GameObject& canvas = *ctx.canvas;

  // The Launcher owns the scene's first view id ("Button2").
  GameObject& lo = w.create_object("Launcher");
  ctx.add_scene_view(lo);
  auto& launcher = lo.add_component<Launcher>();
  launcher.ServerConfig = ctx.settings.server;
  // A game picked on the LAN screen: its server instead of the region's.
  if (const LanChoice& lan = w.shared<LanChoice>(); !lan.address.empty()) launcher.ServerConfig.address = lan.address;
  launcher.roomListItemPrefab = kRoomListItemTemplate;
  launcher.PlayerListItemPrefab = kPlayerListItemTemplate;

  add_room_manager(ctx);

  GameObject& mo = w.create_object("MenuManager");
  auto& mm = mo.add_component<MenuManager>();

  // The scene opens on "loading": the connection comes first.
  Menu& loading = add_panel(mm, canvas, panels::kLoading, true);
  make_localised_label<TextLanguageMultiplayerTEXT>(loading.game_object(), "Text", kLoading, at(0, 0, 800, 100));

  Menu& find = add_panel(mm, canvas, panels::kFindRoom, false);
  GameObject& fo = find.game_object();
  make_localised_label<TextLanguageMultiplayer>(fo, "MultiplayerTitle", kMultiplayer, at(-380, 265, 420, 80));
  bind_click(make_button(fo, "CreateRoomButton", kCreate, at(-380, 160)), launcher, "CreateRoom");
  bind_click(make_button(fo, "GameWithFrButton", kFriends, at(-380, 50)), launcher, "GameWithFr");
  bind_click(make_button(fo, "RandomButton", kRandom, at(-380, -60)), launcher, "JoinRandomRoomS");
  GameObject& rooms = make_list(fo, "RoomList", Place{{0.5f, 0.5f}, {640, 520}, {250, 0}});
  launcher.roomListContent = rooms.ref();
  auto& empty_rooms = fo.add_component<EmptyListNote>();
  empty_rooms.list = rooms.ref();
  empty_rooms.note = make_localised_label(fo, "NoRoomsText",
                                          Texts{"Комнат пока нет: создайте свою", "No rooms yet: create one",
                                                "Ainda não há salas: crie uma", "Кімнат поки немає: створіть свою"},
                                          Place{{0.5f, 0.5f}, {600, 80}, {250, 0}})
                         .game_object()
                         .ref();
  // Back to the main menu outside a room: the return screen, whose arrival disconnects.
  auto& back = w.create_object("MultiplayerMenu").add_component<MultiplayerMenu>();
  bind_click(make_button(fo, "BackToMenuButton", kBack, at(-380, -250)), back, "DisconnectPlayer");
  make_localised_label<TextLanguagePing>(fo, "PingCaption", kPing, Place{{0, 1}, {120, 40}, {80, -30}});
  ui::Text& ping_label = make_label(fo, "Ping", "", Place{{0, 1}, {120, 40}, {200, -30}}, 25);
  auto& ping = ping_label.game_object().add_component<PingCount>();
  ping.textn = ping_label.ref<ui::Text>();

  Menu& search = add_panel(mm, canvas, panels::kFindsRoom, false);
  make_localised_label<TextLanguageMultiplayerTEXT>(search.game_object(), "Text", kSearching, at(0, 60, 900, 100));
  bind_click(make_button(search.game_object(), "CancelSearchButton", kCancel, at(0, -80)), launcher, "CancelSearch");

  Menu& friends = add_panel(mm, canvas, panels::kCreateRoom, false);
  GameObject& fr = friends.game_object();
  make_localised_label(fr, "RoomIdCaption", kRoomId, at(0, 200, 500, 60));
  launcher.roomNameInputField = make_input_field(fr, "RoomNameInput", at(0, 120, 560, 80)).ref<ui::InputField>();
  // A wider column than the lobby's other buttons: on those, "Створити закриту кімнату" and
  // "Создать закрытую комнату" wrap to two cramped lines; here they keep to one.
  bind_click(make_button(fr, "JoinButton", kJoin, at(0, 10, 560)), launcher, "GameWithFrSearch");
  bind_click(make_button(fr, "CreateRoomCloseButton", kCreateHidden, at(0, -100, 560)), launcher, "CreateRoomClose");
  bind_click(make_button(fr, "BackButton", kBack, at(0, -210, 560)), mm, "OpenMenu",
             {engine::CallValue(std::string(panels::kFindRoom))});

  Menu& room = add_panel(mm, canvas, panels::kRoom, false);
  GameObject& ro = room.game_object();
  launcher.roomNameText = make_label(ro, "RoomName", "", at(0, 300, 600, 70), 48).ref<ui::Text>();
  launcher.Players = make_label(ro, "Players", "", at(0, 230, 600, 60), 36).ref<ui::Text>();
  GameObject& players = make_list(ro, "PlayerList", Place{{0.5f, 0.5f}, {600, 340}, {0, 20}}, 60);
  launcher.playerListContent = players.ref();
  ui::Button& start = make_button(ro, "StartGameButton", kStart, at(-230, -250));
  bind_click(start, launcher, "StartGame");
  launcher.startGameButton = start.game_object().ref();
  bind_click(make_button(ro, "LeaveRoomButton", kLeave, at(230, -250)), launcher, "LeaveRoom");
  // The master fills free seats with bots; they give their seat to a human who wants in.
  auto& invite = w.create_object("BotInvite").add_component<bots::BotInvite>();
  invite.start_bot = ctx.settings.start_bot;
  ui::Button& add_bot = make_button(ro, "AddBotButton", kAddBot, at(480, 230, 290, 70));
  bind_click(add_bot, invite, "AddBot");
  invite.button = add_bot.game_object().ref();
  invite.status = make_label(ro, "BotStatus", "", at(480, 160, 290, 50), 24).ref<ui::Text>();
  add_bot.game_object().set_active(false);

  Menu& error = add_panel(mm, canvas, panels::kError, false);
  GameObject& eo = error.game_object();
  launcher.errorText = make_label(eo, "ErrorText", "", at(0, 120, 1100, 80), 40).ref<ui::Text>();
  launcher.errorText2 = make_label(eo, "ErrorText2", "", at(0, 40, 1100, 80), 30).ref<ui::Text>();
  bind_click(make_button(eo, "ErrorOkButton", kOk, at(0, -120)), mm, "OpenMenu",
             {engine::CallValue(std::string(panels::kFindRoom))});

  Menu& exit = add_panel(mm, canvas, panels::kExit, false);
  make_localised_label<TextLanguageMultiplayerTEXT>(exit.game_object(), "Text", kLeaving, at(0, 0, 800, 100));
}

}  // namespace hw::game::scenes
