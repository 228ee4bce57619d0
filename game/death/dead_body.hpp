#pragma once
// The body left at the place of death: the networked template "player5 1" (its instances
// are "player5 1(Clone)"), a figure lying on the ground in the avatar's colours. It takes no
// rays or contacts: it marks the place, nothing more.
namespace hw::engine {
class World;
}

namespace hw::game {

void register_death_templates(engine::World& world);

}  // namespace hw::game
