#include "game/lobby/match_exit.hpp"

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/back_key.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/multiplayer_menu.hpp"
#include "net/wire.hpp"

namespace hw::game {

// ---- ConnectionLostPanel ----

namespace {
constexpr const char* kUnreachable[4] = {"Не удалось подключиться к серверу", "Cannot reach the server",
                                         "Não foi possível ligar ao servidor", "Не вдалося підключитися до сервера"};
constexpr const char* kUnreachableDetail[4] = {
    "Проверьте сеть или выберите другой регион в настройках",
    "Check the network, or choose another region in the settings",
    "Verifique a rede ou escolha outra região nas definições",
    "Перевірте мережу або виберіть інший регіон у налаштуваннях",
};
constexpr const char* kLost[4] = {"Связь с сервером потеряна", "The connection to the server was lost",
                                  "A ligação ao servidor perdeu-se", "Зв'язок із сервером втрачено"};
constexpr const char* kLostDetail[4] = {
    "Возможно, хозяин комнаты закрыл игру",
    "The player who hosted the room may have closed the game",
    "Quem criou a sala pode ter fechado o jogo",
    "Можливо, власник кімнати закрив гру",
};
constexpr const char* kRemoved[4] = {"Вас удалили из игры", "You were removed from the game", "Foi removido do jogo",
                                     "Вас видалили з гри"};
constexpr const char* kBannedDetail[4] = {"Ваш адрес или имя временно заблокированы на этом сервере",
                                          "Your address or nickname is banned on this server for a while",
                                          "O seu endereço ou nome está bloqueado neste servidor por algum tempo",
                                          "Вашу адресу або ім'я тимчасово заблоковано на цьому сервері"};
constexpr const char* kShutDown[4] = {"Сервер выключен", "The server was shut down", "O servidor foi desligado",
                                      "Сервер вимкнено"};
}  // namespace

namespace {
constexpr const char* kReconnecting[4] = {"Связь потеряна, переподключение...", "Connection lost, reconnecting...",
                                          "Ligação perdida, a voltar a ligar...",
                                          "Зв'язок втрачено, перепідключення..."};
}  // namespace

const char* ConnectionLostPanel::reconnecting_text(int language_index) {
  return kReconnecting[language_index >= 0 && language_index < 4 ? language_index : 1];
}

void ConnectionLostPanel::on_reconnecting(int attempt) {
  const int lang = keys::language_index(world().prefs()).value_or(1);
  if (engine::ui::Text* t = message.get()) t->set_text(reconnecting_text(lang));
  if (engine::ui::Text* t = detail.get()) t->set_text(detail_text(Reason::Lost, lang));
  if (attempt == 0) world().log().info(logcat::game, "Link to the room service lost; trying to get the seat back");
  if (engine::GameObject* p = panel.get()) p->set_active(true);
}

void ConnectionLostPanel::on_rejoined() {
  world().log().info(logcat::game, "Back in the room");
  if (engine::GameObject* p = panel.get()) p->set_active(false);
}

const char* ConnectionLostPanel::message_text(Reason reason, int language_index) {
  const int i = language_index >= 0 && language_index < 4 ? language_index : 1;
  switch (reason) {
    case Reason::Unreachable: return kUnreachable[i];
    case Reason::Removed: return kRemoved[i];
    case Reason::ShutDown: return kShutDown[i];
    default: return kLost[i];
  }
}

const char* ConnectionLostPanel::detail_text(Reason reason, int language_index) {
  const int i = language_index >= 0 && language_index < 4 ? language_index : 1;
  if (reason == Reason::Removed || reason == Reason::ShutDown) return "";
  return reason == Reason::Unreachable ? kUnreachableDetail[i] : kLostDetail[i];
}

void ConnectionLostPanel::on_disconnected(net::DisconnectCause cause, int code, const std::string& why) {
  if (cause == net::DisconnectCause::ClientRequest || cause == net::DisconnectCause::None) return;
  Reason reason = cause == net::DisconnectCause::ConnectFailed ? Reason::Unreachable : Reason::Lost;
  if (cause == net::DisconnectCause::DroppedByServer) {
    if (code == net::code::kKicked || code == net::code::kBanned || code == net::code::kRoomClosedByOperator)
      reason = Reason::Removed;
    else if (code == net::code::kShuttingDown) reason = Reason::ShutDown;
  }
  world().log().warning(logcat::game, "Connection to the room service ended (" + std::string(net::to_string(cause)) +
                                          ", code " + std::to_string(code) + (why.empty() ? "" : ", " + why) + ")");
  // An unknown language code reads in English rather than in nothing.
  const int lang = keys::language_index(world().prefs()).value_or(1);
  if (engine::ui::Text* t = message.get()) t->set_text(message_text(reason, lang));
  // Why a player was put out is the server's to say: its words are the detail.
  bool server_words = (reason == Reason::Removed || reason == Reason::ShutDown) && !why.empty();
  std::string said = server_words ? why : std::string(detail_text(reason, lang));
  // A ban is told before the welcome, where the server's words may not fit: the code says it.
  if (code == net::code::kBanned && !server_words) said = kBannedDetail[lang >= 0 && lang < 4 ? lang : 1];
  if (engine::ui::Text* t = detail.get()) t->set_text(said);
  if (engine::GameObject* p = panel.get()) p->set_active(true);
  else world().log().error(logcat::game, "ConnectionLostPanel on " + game_object().name() + ": panel is not set");
}

// ---- RoomEventsLog ----

void RoomEventsLog::on_player_left(const net::PlayerInfo& player) {
  world().log().info(logcat::game, player.nickname + " (actor " + std::to_string(player.actor) + ") left the room");
}

void RoomEventsLog::on_master_switched(const net::PlayerInfo& master) {
  world().log().info(logcat::game, "Master client is now " + master.nickname + " (actor " +
                                       std::to_string(master.actor) + ")" + (master.is_local ? ", this player" : ""));
}

// ---- scene builders ----

namespace {

namespace ui = engine::ui;
using engine::GameObject;

constexpr int kConnectionSortOrder = 30;

ui::Button& button(engine::World& w, GameObject& parent, const char* name, const ui::Placement& at,
                   const FourTexts& caption) {
  GameObject& b = ui::make_button(w, parent, name, at);
  localise<TextLanguage>(b.transform().child(0)->game_object(), caption);
  return *b.get_component<ui::Button>();
}

MultiplayerMenu& scene_multiplayer_menu(engine::World& w) {
  if (GameObject* o = w.find("MultiplayerMenu"))
    if (auto* m = o->get_component<MultiplayerMenu>()) return *m;
  return w.create_object("MultiplayerMenu").add_component<MultiplayerMenu>();
}

}  // namespace

ConnectionLostPanel& build_connection_lost_panel(engine::World& w) {
  ConnectionLostPanel* lost = nullptr;
  w.build([&] {
    MultiplayerMenu& back = scene_multiplayer_menu(w);
    GameObject& canvas = ui::make_canvas(w, "ConnectionCanvas", kConnectionSortOrder);
    lost = &canvas.add_component<ConnectionLostPanel>();
    canvas.add_component<RoomEventsLog>();
    GameObject& panel = ui::make_panel(w, canvas, "ConnectionLost", true);
    // Opaque: through even a 5 % see-through panel the screen behind (the lobby's captions,
    // "Loading...") shows as faint ghost text around the message.
    panel.get_component<ui::Image>()->color = engine::Color(0.04f, 0.04f, 0.06f, 1.0f);
    lost->panel = panel.ref();
    GameObject& message = ui::make_text(w, panel, "ConnectionMessage", {{0.5f, 0.5f}, {1100, 80}, {0, 110}}, "");
    GameObject& detail = ui::make_text(w, panel, "ConnectionDetail", {{0.5f, 0.5f}, {1100, 60}, {0, 30}}, "");
    for (GameObject* o : {&message, &detail}) o->get_component<ui::Text>()->alignment = ui::TextAlign::MiddleCenter;
    message.get_component<ui::Text>()->font_size = 40;
    detail.get_component<ui::Text>()->font_size = 26;
    lost->message = message.get_component<ui::Text>()->ref<ui::Text>();
    lost->detail = detail.get_component<ui::Text>()->ref<ui::Text>();
    button(w, panel, "ConnectionBackButton", {{0.5f, 0.5f}, {420, 80}, {0, -100}},
           {"Главное меню", "Main menu", "Menu principal", "Головне меню"})
        .on_click.add_call(back, "DisconnectPlayer");
    // With the network gone a player may rather stop playing than go back to the menu.
    auto& quit = panel.add_component<ExitGame>();
    button(w, panel, "ConnectionQuitButton", {{0.5f, 0.5f}, {420, 80}, {0, -200}},
           {"Выйти из игры", "Quit game", "Sair do jogo", "Вийти з гри"})
        .on_click.add_call(quit, "ExitGame1");
    panel.add_component<BackKey>().on_back.add_call(back, "DisconnectPlayer");
    panel.set_active(false);
  });
  return *lost;
}

}  // namespace hw::game
