#include "game/lobby/lan_games.hpp"

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/menu_loader.hpp"

namespace hw::game {

namespace {

const char* const kSearching[4] = {"Поиск игр в сети...", "Looking for games on this network...",
                                   "Procurando jogos na rede...", "Пошук ігор у мережі..."};
const char* const kNone[4] = {"В этой сети игр нет", "No games on this network", "Nenhum jogo nesta rede",
                              "У цій мережі ігор немає"};
const char* const kNoSocket[4] = {"Сеть недоступна", "The network cannot be reached", "A rede não está disponível",
                                  "Мережа недоступна"};
const char* const kRooms[4] = {"комнат", "rooms", "salas", "кімнат"};

int language(engine::World& w) { return keys::language_index(w.prefs()).value_or(1); }

}  // namespace

void LanGames::declare_methods(engine::MethodTable& t) { t.add("Search", &LanGames::Search); }

void LanGames::on_enabled() {
  shown_ = SIZE_MAX;  // the first answers, or their absence, always redraw the list
  if (!browser_) {
    browser_ = std::make_unique<net::LanBrowser>(appId);
    if (auto opened = browser_->open(); !opened) {
      world().log().error(logcat::game, "LanGames: " + opened.error());
      browser_.reset();
    }
  }
  Search();
}

void LanGames::on_disabled() { browser_.reset(); }

void LanGames::Search() {
  double now = world().time().time();
  next_search_s_ = now + refreshSeconds;
  searched_s_ = now;
  if (browser_ && !browser_->search(now, destinationHost, destinationPort))
    world().log().warning(logcat::game,
                          "LanGames: no request sent to " + destinationHost + ":" + std::to_string(destinationPort));
  show_status();
}

std::vector<net::LanServer> LanGames::found() const {
  return browser_ ? browser_->servers() : std::vector<net::LanServer>{};
}

void LanGames::update() {
  if (!browser_) return;
  double now = world().time().time();
  if (browser_->poll(now)) show_rows();
  show_status();
  // Asking again keeps the pings fresh and drops hosts that went away. The rows stay as
  // they were until answers arrive (so they do not blink), or a second has passed without
  // the host that a row shows.
  if (now - searched_s_ > 1.0 && shown_ != browser_->servers().size()) show_rows();
  if (now >= next_search_s_) Search();
}

void LanGames::show_status() {
  auto* t = status.get();
  if (!t) return;
  int lang = language(world());
  std::string text;
  if (!browser_) text = kNoSocket[lang];
  else if (browser_->servers().empty())
    text = world().time().time() - searched_s_ < 1.0 ? kSearching[lang] : kNone[lang];
  if (t->text() != text) t->set_text(text);
}

void LanGames::show_rows() {
  engine::GameObject* list = content.get();
  if (!list) {
    world().log().error(logcat::game, "LanGames: content is not set");
    return;
  }
  for (engine::Transform* child : list->transform().children()) world().destroy(child->game_object());
  shown_ = 0;
  for (const net::LanServer& s : found()) {
    ++shown_;
    engine::GameObject* row =
        world().templates().instantiate(rowTemplate, engine::Vec3(0, 0, 0), engine::Quat(1, 0, 0, 0), list);
    if (!row) return;  // the registry logged the unknown template
    if (auto* item = row->get_component_in_children<LanGameRow>(true)) item->SetUp(s);
    else world().log().error(logcat::game, "LanGames: " + rowTemplate + " has no LanGameRow");
  }
}

void LanGames::Join(const net::LanServer& server) {
  auto& choice = world().shared<LanChoice>();
  choice.address = server.address();
  choice.name = server.name;
  world().log().info(logcat::game, "LAN game chosen: " + server.name + " at " + choice.address);
  // The same way into the lobby as the menu's play button: its fade, sound and timing.
  engine::GameObject* loader_obj = world().find("MenuLoader");
  if (auto* loader = loader_obj ? loader_obj->get_component<MenuLoader>() : nullptr) {
    loader->OnClickStart();
  } else {
    world().log().error(logcat::game, "LanGames: no MenuLoader in the scene; loading the lobby directly");
    world().scenes().load(1);
  }
}

void LanGameRow::declare_methods(engine::MethodTable& t) { t.add("OnClick", &LanGameRow::OnClick); }

void LanGameRow::SetUp(const net::LanServer& s) {
  server = s;
  if (auto* t = text.get()) {
    int lang = language(world());
    t->set_text(s.name + "   " + std::to_string(s.rooms) + " " + kRooms[lang] + "   " +
                std::to_string(static_cast<int>(s.ping_ms + 0.5)) + " ms");
  }
}

void LanGameRow::OnClick() {
  LanGames* games = nullptr;
  for (engine::Transform* t = game_object().transform().parent(); t && !games; t = t->parent())
    games = t->game_object().get_component<LanGames>();
  if (!games) {
    if (engine::GameObject* screen = world().find("LanGamesScreen")) games = screen->get_component<LanGames>();
  }
  if (!games) {
    world().log().error(logcat::game, "LanGameRow: no LanGames screen above the row");
    return;
  }
  games->Join(server);
}

}  // namespace hw::game
