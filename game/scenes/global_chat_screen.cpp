#include "game/scenes/global_chat_screen.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "game/comms/global_chat.hpp"
#include "game/core/back_key.hpp"
#include "game/lobby/lan_games.hpp"
#include "game/lobby/menu.hpp"
#include "game/lobby/multiplayer_menu.hpp"
#include "game/scenes/scene_context.hpp"
#include "game/scenes/ui_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

namespace {

const Texts kTitle{"Общий чат", "Global chat", "Chat global", "Загальний чат"};
const Texts kSend{"Отпр.", "Send", "Enviar", "Надісл."};
const Texts kClose{"Закрыть", "Close", "Fechar", "Закрити"};
const Texts kRooms{"Комнаты", "Rooms", "Salas", "Кімнати"};

// The box, field and send button inside `panel` (its size), and the component that drives them.
GlobalChat& fill(SceneContext& ctx, GameObject& panel, engine::Vec2 size, int font) {
  GameObject& owner = ctx.world.create_object("GlobalChat");
  auto& chat = owner.add_component<GlobalChat>();
  chat.ServerConfig = ctx.settings.server;
  // In a LAN game the chat is the LAN host's too.
  if (const LanChoice& lan = ctx.world.shared<LanChoice>(); !lan.address.empty())
    chat.ServerConfig.address = lan.address;
  // Plain text: a line is whatever a player typed, never markup.
  ui::Text& box = make_label(panel, "GlobalChatText", "",
                             Place{{0.5f, 1}, {size.x - 30, size.y - 140}, {0, -(size.y - 140) / 2 - 60}}, font);
  box.alignment = ui::TextAlign::LowerLeft;
  ui::InputField& input =
      make_input_field(panel, "GlobalChatInput", Place{{0, 0}, {size.x - 170, 60}, {(size.x - 170) / 2 + 15, 40}});
  input.character_limit = 120;
  bind_click(make_button(panel, "GlobalChatSendButton", kSend, Place{{1, 0}, {130, 60}, {-75, 40}}), chat,
             "SendButton");
  chat.chatText = box.ref<ui::Text>();
  chat.textMessage = input.ref<ui::InputField>();
  return chat;
}

Menu& closable(GameObject& panel) {
  auto& menu = panel.add_component<Menu>();
  menu.menuName = "globalchat";
  return menu;
}

}  // namespace

void add_global_chat_screen(SceneContext& ctx, GameObject& button_parent) {
  // Its own canvas over the menu's other canvases (the language window's is 5), so no
  // menu button shows through or takes its taps while it is open.
  GameObject& canvas = make_canvas(ctx.world, "GlobalChatCanvas", 6);
  GameObject& screen = make_panel(canvas, "GlobalChatScreen");
  Menu& menu = closable(screen);
  GameObject& frame = make_rect(screen, "GlobalChatFrame", Place{{0.5f, 0.5f}, {900, 600}, {0, 0}});
  // Opaque like the LAN games screen's: the menu's buttons behind it do not show through.
  frame.add_component<ui::Image>().color = engine::Color(0.1f, 0.11f, 0.14f, 0.98f);
  make_localised_label(frame, "GlobalChatTitle", kTitle, Place{{0.5f, 1}, {600, 60}, {0, -30}});
  fill(ctx, frame, {900, 600}, 28);
  bind_click(make_button(frame, "GlobalChatCloseButton", kClose, Place{{1, 1}, {180, 60}, {-95, -30}}), menu, "Close");
  // Someone met here is found again in a room: straight to the room list.
  auto& rooms = screen.add_component<MultiplayerMenu>();
  bind_click(make_button(frame, "GlobalChatRoomsButton", kRooms, Place{{0, 1}, {180, 60}, {95, -30}}), rooms, "Open");
  // Escape closes it, as it does the menu's other screens.
  screen.add_component<BackKey>().on_back.add_call(menu, "Close");
  bind_click(make_button(button_parent, "GlobalChatButton", kTitle, Place{{1, 0}, {300, 70}, {-170, 150}}), menu,
             "Open");
  screen.set_active(false);
}

void add_global_chat_hud(SceneContext& ctx, GameObject& hud) {
  // Between the room chat's box (left) and the column of match buttons (right).
  GameObject& panel = make_rect(hud, "GlobalChatPanel", Place{{1, 1}, {440, 320}, {-475, -260}});
  auto& back = panel.add_component<ui::Image>();
  back.color = engine::Color(0.02f, 0.03f, 0.05f, 0.7f);
  Menu& menu = closable(panel);
  // The title keeps left of the close button (from 285 on), where a longer language's
  // title shrinks rather than running under it.
  make_localised_label(panel, "GlobalChatTitle", kTitle, Place{{0, 1}, {270, 40}, {145, -25}});
  fill(ctx, panel, {440, 320}, 22);
  bind_click(make_button(panel, "GlobalChatCloseButton", kClose, Place{{1, 1}, {150, 44}, {-80, -26}}), menu, "Close");
  // Escape closes it before it pauses the match, as it does the match's other open panels.
  panel.add_component<BackKey>().on_back.add_call(menu, "Close");
  bind_click(make_button(hud, "GlobalChatOpenButton", kTitle, Place{{1, 1}, {220, 70}, {-130, -215}}), menu, "Open");
  panel.set_active(false);
}

}  // namespace hw::game::scenes
