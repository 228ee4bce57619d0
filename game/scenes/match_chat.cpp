#include "game/scenes/match_chat.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/comms/chat_manager.hpp"
#include "game/comms/chat_panel.hpp"
#include "game/comms/voice_chat.hpp"
#include "game/comms/voice_roster.hpp"
#include "game/core/back_key.hpp"
#include "game/core/interface_clips.hpp"
#include "game/scenes/global_chat_screen.hpp"
#include "game/scenes/scene_context.hpp"
#include "game/scenes/ui_builders.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

void add_room_chat(SceneContext& ctx) {
  // The chat object carries the view the room's lines travel on.
  GameObject& chat = ctx.world.create_object("Chat");
  ctx.add_scene_view(chat);
  auto& manager = chat.add_component<ChatManager>();

  // Its own canvas over the avatar's touch controls (10), so the look panel does not take
  // its taps, and under the match menu's (20), whose pause panel covers it.
  GameObject& hud = ui::make_canvas(ctx.world, "ChatHUD", 19);
  // The box sits under the page counter, clear of the joystick and of the look area's centre.
  GameObject& box = make_rect(hud, "ChatsPanel", Place{{0, 1}, {560, 320}, {300, -260}});
  auto& back = box.add_component<ui::Image>();
  back.color = engine::Color(0.02f, 0.03f, 0.05f, 0.55f);
  back.raycast_target = false;
  ui::CanvasGroup& group = box.add_component<ui::CanvasGroup>();
  group.alpha = 0;
  group.blocks_raycasts = false;
  group.interactable = false;

  ui::Text& content =
      make_label(box, "ChatContent", "", Place{{0.5f, 1}, {530, 230}, {0, -125}}, 24, ui::TextKind::Rich);
  content.alignment = ui::TextAlign::UpperLeft;
  ui::InputField& input = make_input_field(box, "ChatInput", Place{{0, 0}, {400, 60}, {215, 40}});
  input.character_limit = 120;
  bind_click(make_button(box, "SendChatButton", Texts{"Отпр.", "Send", "Enviar", "Надісл."},
                         Place{{1, 0}, {130, 60}, {-75, 40}}),
             manager, "SubmitChat");
  manager.ChatInput = input.ref<ui::InputField>();
  manager.ChatContent = content.ref<ui::Text>();

  auto& panel = chat.add_component<ChatPanel>();
  panel.ChatsPanel = box.ref();
  ui::Button& open =
      make_button(hud, "ChatOpenButton", Texts{"Чат", "Chat", "Chat", "Чат"}, Place{{1, 1}, {220, 70}, {-130, -135}});
  ui::Button& close =
      make_button(hud, "ChatCloseButton", Texts{"Закрыть чат", "Close chat", "Fechar chat", "Закрити чат"},
                  Place{{1, 1}, {220, 70}, {-130, -135}});
  bind_click(open, panel, "chatOn");
  bind_click(close, panel, "chatOff");
  panel.chat1 = open.game_object().ref();
  panel.chat2 = close.game_object().ref();
  // Escape closes the chat before it pauses the match; the close button is shown exactly
  // while the chat is open, so its key is on then only.
  close.game_object().add_component<BackKey>().on_back.add_call(panel, "chatOff");
  close.game_object().set_active(false);

  // Push-to-talk: the voice button under the chat's, hidden while the chat is open.
  engine::voice::VoiceSystem::of(ctx.world).settings().spatial = ctx.settings.spatial_voice;
  ui::Button& voice_button =
      make_button(hud, "VoiceButton", Texts{"Голос", "Voice", "Voz", "Голос"}, Place{{1, 1}, {220, 70}, {-130, -295}});
  auto& button_anim = voice_button.game_object().add_component<engine::anim::Animator>();
  button_anim.controller = clips::voice_button();
  auto& recorder = chat.add_component<engine::voice::VoiceRecorder>();
  auto& voice = chat.add_component<voiceChat>();
  voice.Recorder = recorder.ref<engine::voice::VoiceRecorder>();
  voice.AnimButton = button_anim.ref<engine::anim::Animator>();
  bind_click(voice_button, voice, "_Call");
  panel.voiceButton = voice_button.game_object().ref();
  // The other players' mute and volume, in the pause menu's voice column.
  auto& roster = chat.add_component<VoiceRoster>();
  roster.list_path = "MatchHUD/PausePanel/PauseMenuPage/PauseVoiceList";

  add_global_chat_hud(ctx, hud);
}

}  // namespace hw::game::scenes
