#pragma once
// One row of the lobby's room list; a click joins that room.
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "net/room_listener.hpp"

namespace hw::game {

class RoomListItem : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;
  net::RoomListEntry info;

  void SetUp(const net::RoomListEntry& entry);
  void OnClick();
  static void declare_methods(engine::MethodTable& t);
};

}  // namespace hw::game
