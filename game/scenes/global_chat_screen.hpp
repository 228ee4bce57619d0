#pragma once
// The global chat's screens: a main-menu screen opened by a button, and a panel of the match
// HUD beside the room chat. Each has its message box, input field and send button, and its
// own GlobalChat on an object that stays active, so the link is stepped while the panel is shut.
namespace hw::engine {
class GameObject;
}

namespace hw::game::scenes {

class SceneContext;

// The screen over the whole menu, and its open button on `button_parent`.
void add_global_chat_screen(SceneContext& ctx, engine::GameObject& button_parent);
// The panel on the chat HUD canvas, with its open button under the room chat's.
void add_global_chat_hud(SceneContext& ctx, engine::GameObject& hud);

}  // namespace hw::game::scenes
