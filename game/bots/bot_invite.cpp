#include "game/bots/bot_invite.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game::bots {

using namespace engine;

namespace {

// The room has a free seat and this client may fill it.
bool can_invite(World& world) {
  net::RoomClient& c = NetworkSystem::of(world).client();
  const auto& room = c.current_room();
  return c.is_master_client() && room && room->open && static_cast<int>(c.players().size()) < room->max_players;
}

// The status line in the stored language, read at the press like the lobby's other built
// texts (Ru, Eng, Por, Ukr; a code none of the four reads as English). The reason a bot
// could not start comes from the program starting it and stays as it is.
std::string started_line(int language, int invited) {
  const char* const kStarted[] = {"Бот {} уже в пути", "Bot {} on its way", "Bot {} a caminho", "Бот {} вже в дорозі"};
  std::string line = kStarted[language];
  return line.replace(line.find("{}"), 2, std::to_string(invited));
}

std::string failed_line(int language, const std::string& why) {
  const char* const kFailed[] = {"Бот не запущен: ", "No bot: ", "Sem bot: ", "Бота не запущено: "};
  return kFailed[language] + why;
}

}  // namespace

void BotInvite::update() {
  GameObject* b = button.get();
  if (!b) return;
  bool show = static_cast<bool>(start_bot) && can_invite(world());
  if (b->active_self() != show) b->set_active(show);
  if (!NetworkSystem::of(world()).client().in_room()) {
    // A line about the last room's bots means nothing in the next one.
    if (invited_ > 0 || awaited_ > 0) clear_started_line();
    invited_ = 0;
    awaited_ = 0;
    seen_actor_ = 0;
    return;
  }
  note_arrivals();
}

// Each player who came in since the last look answers one awaited bot; once they all have,
// the "on its way" line is over and goes. Actor numbers grow in join order, so the highest
// one seen marks who is new.
void BotInvite::note_arrivals() {
  for (const net::PlayerInfo& p : NetworkSystem::of(world()).client().players()) {
    if (p.actor <= seen_actor_) continue;
    seen_actor_ = p.actor;
    if (awaited_ > 0 && --awaited_ == 0) clear_started_line();
  }
}

void BotInvite::clear_started_line() {
  if (!showing_started_) return;
  showing_started_ = false;
  if (ui::Text* t = status.get()) t->set_text("");
}

void BotInvite::AddBot() {
  if (!start_bot || !can_invite(world())) return;
  const auto& room = NetworkSystem::of(world()).client().current_room();
  note_arrivals();  // players already here do not answer this press
  auto started = start_bot(room->name);
  const int language = keys::language_index(world().prefs()).value_or(1);
  std::string line;
  if (started) {
    ++invited_;
    ++awaited_;
    line = started_line(language, invited_);
    world().log().info(logcat::game, "BotInvite: a bot player starts for room " + room->name);
  } else {
    line = failed_line(language, started.error());
    world().log().error(logcat::game, "BotInvite: " + started.error());
  }
  showing_started_ = static_cast<bool>(started);
  if (ui::Text* t = status.get()) t->set_text(line);
}

}  // namespace hw::game::bots
