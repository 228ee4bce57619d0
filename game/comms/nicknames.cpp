#include "game/comms/nicknames.hpp"

#include <cstdio>

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/random.hpp"

namespace hw::game {

namespace {
// What a frozen avatar's tag adds, by interface language (Russian, English, Portuguese, Ukrainian).
constexpr const char* kReconnecting[] = {" (переподключение)", " (reconnecting)", " (reconectando)",
                                         " (перепідключення)"};
}  // namespace

std::string generated_nickname(int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", keys::kGeneratedNicknameDigits, number);
  return std::string(keys::kGeneratedNicknamePrefix) + digits;
}

// ---- PlayerNameManager ----

void PlayerNameManager::on_first_active() {
  engine::ui::InputField* field = usernameInput.get();
  if (!field) {
    world().log().error(logcat::game, "PlayerNameManager on " + game_object().name() + ": usernameInput is not set");
    return;
  }
  auto& prefs = world().prefs();
  if (keys::has(prefs, keys::kUsername)) {
    const std::string stored = keys::get(prefs, keys::kUsername);
    // The field would fire its change event and store the name again; the name is
    // already stored, so only the service needs it.
    field->set_text_without_notify(stored);
    engine::NetworkSystem::of(world()).client().set_nickname(stored);
    return;
  }
  field->set_text_without_notify(generated_nickname(random_range(world(), 0, 10000)));
  OnUsernameInputValueChanged();
}

void PlayerNameManager::OnUsernameInputValueChanged() {
  engine::ui::InputField* field = usernameInput.get();
  if (!field) return;
  const std::string& name = field->text();
  engine::NetworkSystem::of(world()).client().set_nickname(name);
  keys::set(world().prefs(), keys::kUsername, name);
}

// ---- own nickname labels ----

void OwnNicknameLabel::update() {
  if (engine::ui::Text* t = text.get()) t->set_text(engine::NetworkSystem::of(world()).client().nickname());
}

// ---- UserName ----

void UserName::on_first_active() {
  engine::NetworkView* pv = playerPV.get();
  engine::WorldText* tag = text.get();
  if (!pv || !tag) {
    world().log().error(logcat::game,
                        "UserName on " + game_object().name() + ": " + (pv ? "text" : "playerPV") + " is not set");
    return;
  }
  net::RoomClient& client = network().client();
  const net::PlayerInfo* owner = client.find_player(pv->owner_actor());
  // Outside a room (a local copy) the owner is this player.
  name_ = owner ? owner->nickname : client.nickname();
  owner_actor_ = pv->owner_actor();
  tag->text = name_;
  if (owner && owner->inactive) on_player_inactive(*owner);
}

void UserName::on_player_inactive(const net::PlayerInfo& player) {
  engine::WorldText* tag = text.get();
  if (!tag || player.actor != owner_actor_) return;
  tag->text = name_ + kReconnecting[keys::language_index(world().prefs()).value_or(1)];
}

void UserName::on_player_active(const net::PlayerInfo& player) {
  engine::WorldText* tag = text.get();
  if (tag && player.actor == owner_actor_) tag->text = name_;
}

// ---- ChangeName ----

void ChangeName::on_first_active() {
  engine::NetworkView* v = game_object().get_component<engine::NetworkView>();
  if (!v) {
    world().log().error(logcat::game, "ChangeName on " + game_object().name() + ": no NetworkView");
    return;
  }
  game_object().set_name("ActorNumber " + std::to_string(v->owner_actor()));
}

}  // namespace hw::game
