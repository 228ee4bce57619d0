#include "game/lobby/empty_list_note.hpp"

#include "engine/core/game_object.hpp"

namespace hw::game {

void EmptyListNote::late_update() {
  engine::GameObject* l = list.get();
  engine::GameObject* n = note.get();
  if (!l || !n) return;
  bool empty = true;
  for (engine::Transform* child : l->transform().children())
    if (!child->game_object().destroy_pending()) {
      empty = false;
      break;
    }
  if (n->active_self() != empty) n->set_active(empty);
}

}  // namespace hw::game
