#include "game/workshop/workshop_door.hpp"

#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game::workshop {

void WorkshopDoor::declare_methods(::hw::engine::MethodTable& t) {
  t.add("OpenWorkshop", &WorkshopDoor::OpenWorkshop);
  t.add("BackToMenu", &WorkshopDoor::BackToMenu);
}

void WorkshopDoor::OpenWorkshop() { world().scenes().load(scene_index::kWorkshop); }
void WorkshopDoor::BackToMenu() { world().scenes().load(scene_index::kMenu); }

}  // namespace hw::game::workshop
