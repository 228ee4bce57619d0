#include "game/shop/avatar_dress.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/core/pref_keys.hpp"
#include "game/shop/looks.hpp"

namespace hw::game {

void AvatarDress::on_first_active() {
  engine::NetworkView* v = view();
  if (!v || !v->is_mine()) return;
  auto& prefs = world().prefs();
  const int skin = keys::get(prefs, keys::kChosenSkin1);
  const int chosen_character = keys::get(prefs, keys::kCurrentCharacter);
  v->rpc(kRemoteCall, net::Target::All, {engine::CallValue{skin}, engine::CallValue{chosen_character}}, true);
}

void AvatarDress::DressAvatar(int skin, int character_index) {
  engine::NetworkView* v = view();
  if (!v) return;
  engine::NetworkSystem& net = network();
  // Outside a room every call is local; in one, only the owner dresses its avatar.
  if (net.in_room() && net.current_sender() != 0 && net.current_sender() != v->owner_actor()) {
    world().log().warning(logcat::game, "DressAvatar on " + game_object().name() + " from actor " +
                                            std::to_string(net.current_sender()) + ", who does not own it; ignored");
    return;
  }
  if (skin < 0 || skin >= kSkinCount || character_index < 0 || character_index >= kCharacterCount) {
    world().log().warning(logcat::game, "DressAvatar on " + game_object().name() + ": skin " + std::to_string(skin) +
                                            " or character " + std::to_string(character_index) +
                                            " is out of range; ignored");
    return;
  }
  for (auto& r : outfit)
    if (auto* m = r.get()) m->material.color = skin_tint(static_cast<std::size_t>(skin));
  for (auto& r : character)
    if (auto* m = r.get()) m->material.color = character_tint(static_cast<std::size_t>(character_index));
  skin_shown = skin;
  character_shown = character_index;
}

}  // namespace hw::game
