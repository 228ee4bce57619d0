#pragma once
// The room chat of the match HUD: the chat box with its input field and send button, and
// the buttons that open and close it.
namespace hw::game::scenes {

class SceneContext;

void add_room_chat(SceneContext& ctx);

}  // namespace hw::game::scenes
