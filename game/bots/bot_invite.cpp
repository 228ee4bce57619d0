#include "game/bots/bot_invite.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"

namespace hw::game::bots {

using namespace engine;

namespace {

// The room has a free seat and this client may fill it.
bool can_invite(World& world) {
  net::RoomClient& c = NetworkSystem::of(world).client();
  const auto& room = c.current_room();
  return c.is_master_client() && room && room->open && static_cast<int>(c.players().size()) < room->max_players;
}

}  // namespace

void BotInvite::update() {
  GameObject* b = button.get();
  if (!b) return;
  bool show = static_cast<bool>(start_bot) && can_invite(world());
  if (b->active_self() != show) b->set_active(show);
  if (!NetworkSystem::of(world()).client().in_room()) invited_ = 0;
}

void BotInvite::AddBot() {
  if (!start_bot || !can_invite(world())) return;
  const auto& room = NetworkSystem::of(world()).client().current_room();
  auto started = start_bot(room->name);
  std::string line;
  if (started) {
    ++invited_;
    line = "Bot " + std::to_string(invited_) + " on its way";
    world().log().info(logcat::game, "BotInvite: a bot player starts for room " + room->name);
  } else {
    line = "No bot: " + started.error();
    world().log().error(logcat::game, "BotInvite: " + started.error());
  }
  if (ui::Text* t = status.get()) t->set_text(line);
}

}  // namespace hw::game::bots
