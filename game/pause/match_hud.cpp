#include "game/pause/match_hud.hpp"

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/comms/chat_panel.hpp"
#include "game/comms/nickname_widgets.hpp"
#include "game/core/back_key.hpp"
#include "game/pause/pause_menus.hpp"
#include "game/scenes/ui_builders.hpp"
#include "game/settings/settings_panel.hpp"
#include "game/settings/settings_scene_steps.hpp"

namespace hw::game {

namespace {

namespace ui = engine::ui;
using engine::GameObject;
using scenes::Place;
using scenes::Texts;

constexpr int kMatchHudSortOrder = 20;  // over the avatar's touch controls (10) and the chat (19)

const Texts kHelpLines[] = {
    {"Джойстик слева: ходьба. Справа: обзор", "Left joystick: walk. Drag on the right: look",
     "Joystick à esquerda: andar. À direita: olhar", "Джойстик ліворуч: ходьба. Праворуч: огляд"},
    {"Коснитесь камеры или фонаря, чтобы взять", "Tap the camera or the flashlight to take it",
     "Toque na câmara ou na lanterna para pegar", "Торкніться камери чи ліхтаря, щоб узяти"},
    {"Коснитесь вещи в руке, чтобы бросить", "Tap the item in your hand to drop it",
     "Toque no objeto na mão para largar", "Торкніться речі в руці, щоб кинути"},
    {"Ищите страницы и прячьтесь от монстра", "Find the pages, hide from the monster",
     "Encontre as páginas, fuja do monstro", "Шукайте сторінки, ховайтеся від монстра"},
    {"Пауза: кнопка справа вверху или Escape", "Pause: the top-right button or Escape",
     "Pausa: o botão em cima à direita ou Escape", "Пауза: кнопка вгорі праворуч або Escape"},
};

// The chat's buttons, through its panel (its close button is hidden now, and lookups by
// name see only what is shown).
ChatPanel* room_chat(engine::World& w) {
  GameObject* chat = w.find("Chat");
  return chat ? chat->get_component<ChatPanel>() : nullptr;
}

}  // namespace

paauseMenu& build_match_hud(engine::World& w) {
  paauseMenu* pause = nullptr;
  w.build([&] {
    GameObject& canvas = ui::make_canvas(w, pause_hud::kCanvas, kMatchHudSortOrder);
    ChatPanel* chat = room_chat(w);
    if (!chat)
      w.log().error(logcat::scenes, "Match HUD: the scene has no room chat; the menus leave its buttons alone");

    // ---- the top-right row
    GameObject& row = ui::make_panel(w, canvas, "HudButtons");
    ui::Button& pause_button = scenes::make_button(row, "PauseButton", Texts{"Пауза", "Pause", "Pausa", "Пауза"},
                                                   Place{{1, 1}, {220, 70}, {-130, -55}});
    ui::Button& settings_button =
        scenes::make_button(row, "OpenSettings", Texts{"Настройки", "Settings", "Definições", "Налаштування"},
                            Place{{1, 1}, {220, 70}, {-370, -55}});
    ui::Button& help_button = scenes::make_button(row, "HelpButton", Texts{"Помощь", "Help", "Ajuda", "Довідка"},
                                                  Place{{1, 1}, {220, 70}, {-610, -55}});
    canvas.add_component<fixedposition>().BUTTONLIST = row.ref();

    // ---- how to play: questionon's overlay, shown once and then faded
    GameObject& overlay = scenes::make_panel(canvas, "HelpOverlay", engine::Color(0.02f, 0.02f, 0.04f, 0.85f));
    ui::CanvasGroup& group = overlay.add_component<ui::CanvasGroup>();
    group.alpha = 0;
    group.interactable = false;
    group.blocks_raycasts = false;
    scenes::make_localised_label(overlay, "HelpTitle", Texts{"Как играть", "How to play", "Como jogar", "Як грати"},
                                 Place{{0.5f, 0.5f}, {700, 80}, {0, 200}});
    float y = 110;
    int n = 0;
    for (const Texts& line : kHelpLines) {
      scenes::make_localised_label(overlay, "HelpLine" + std::to_string(++n), line,
                                   Place{{0.5f, 0.5f}, {1000, 56}, {0, y}});
      y -= 64;
    }
    ui::Button& help_close =
        scenes::make_button(overlay, "HelpCloseButton", Texts{"Закрыть", "Close", "Fechar", "Закрити"},
                            Place{{1, 1}, {220, 70}, {-610, -55}});

    // ---- the pause panel
    GameObject& panel = scenes::make_panel(canvas, pause_hud::kPausePanel, engine::Color(0, 0, 0, 0.78f));
    scenes::make_localised_label(panel, "PauseTitle", Texts{"Пауза", "Paused", "Pausa", "Пауза"},
                                 Place{{0.5f, 0.5f}, {600, 80}, {0, 190}});
    GameObject& page = ui::make_panel(w, panel, "PauseMenuPage");
    ui::Button& resume =
        scenes::make_button(page, "ResumeButton", Texts{"Продолжить", "Resume", "Continuar", "Продовжити"},
                            Place{{0.5f, 0.5f}, {420, 80}, {0, 80}});
    ui::Button& to_settings =
        scenes::make_button(page, "PauseSettingsButton", Texts{"Настройки", "Settings", "Definições", "Налаштування"},
                            Place{{0.5f, 0.5f}, {420, 80}, {0, -20}});
    ui::Button& leave = scenes::make_button(
        page, "PauseLeaveButton", Texts{"Выйти из матча", "Leave the match", "Sair da partida", "Вийти з матчу"},
        Place{{0.5f, 0.5f}, {420, 80}, {0, -120}});
    // Filled by the voice controls: one row per other player.
    scenes::make_rect(page, pause_hud::kVoiceList, Place{{0.5f, 0.5f}, {380, 420}, {430, -40}});

    GameObject& stats = scenes::make_rect(panel, "PauseStats", Place{{0.5f, 0.5f}, {380, 160}, {-430, -20}});
    ui::Image& stats_back = stats.add_component<ui::Image>();
    stats_back.color = engine::Color(0.08f, 0.08f, 0.1f, 0.8f);
    scenes::make_localised_label(stats, "PausePlayerCaption",
                                 Texts{"Вы играете как", "You play as", "Joga como", "Ви граєте як"},
                                 Place{{0.5f, 0.5f}, {340, 50}, {0, 35}});
    build_own_name_label<NickNameView>(w, stats, {{0.5f, 0.5f}, {340, 50}, {0, -30}}, "PauseOwnName")
        .text.get()
        ->alignment = ui::TextAlign::MiddleCenter;

    // The settings page holds the one settings panel of the match; its components go
    // where they stay active, so what is stored applies at start.
    GameObject& settings_page = ui::make_panel(w, panel, "PauseSettingsPage");
    SettingsPanelOptions options;
    options.music_mixer = game_mixer(w);
    options.main_mixer = options.music_mixer;
    // Away from the stored default (1), so that a first start's slider load stores 1 and
    // gives the mixer 1 (see add_settings).
    options.music.scene_value = 0.5f;
    options.volume.scene_value = 0.5f;
    SettingsPanel settings = build_settings_panel(w, settings_page, options);
    settings.components->transform().set_parent(&canvas.transform(), false);
    ui::Button& settings_back =
        scenes::make_button(*settings.root, "CloseSettings", Texts{"Назад", "Back", "Voltar", "Назад"},
                            Place{{0.5f, 0.06f}, {260, 60}, {0, 0}});

    // ---- the components
    pause = &w.create_object(pause_hud::kPauseMenu, &canvas).add_component<paauseMenu>();
    pause->pp = panel.ref();
    pause->settings = settings.root->ref();
    pause->settiggg = settings_button.game_object().ref();
    pause->menu = page.ref();
    pause->settings123 = settings_page.ref();
    questionon& help = w.create_object("HelpMenu", &canvas).add_component<questionon>();
    help.pp = overlay.ref();
    help.settings = settings_button.game_object().ref();
    help.button1 = help_button.game_object().ref();
    help.button2 = help_close.game_object().ref();
    if (chat) {
      pause->chatButton = chat->chat1;
      help.chatButton1 = chat->chat1;
      help.chatButton2 = chat->chat2;
      chat->buttonPause = pause_button.game_object().ref();
      // Push-to-talk goes away with the other controls while a menu is open.
      pause->voiceButton = chat->voiceButton;
      help.voiceButton = chat->voiceButton;
    }
    Ok& to_page = to_settings.game_object().add_component<Ok>();
    to_page.menu = page.ref();
    to_page.stats = stats.ref();
    to_page.settings = settings_page.ref();
    Ok1& back_page = settings_back.game_object().add_component<Ok1>();
    back_page.menu1 = page.ref();
    back_page.stats1 = stats.ref();
    back_page.settings1 = settings_page.ref();

    // ---- bindings
    scenes::bind_click(pause_button, *pause, "PauseOn");
    // The corner button opens the pause menu on its settings page.
    for (const char* m : {"PauseOn", "settings", "settingg"}) scenes::bind_click(settings_button, *pause, m);
    scenes::bind_click(settings_button, to_page, "Close");
    scenes::bind_click(help_button, help, "PauseOn");
    scenes::bind_click(help_close, help, "continue");
    scenes::bind_click(resume, *pause, "continue");
    scenes::bind_click(to_settings, *pause, "settings");
    scenes::bind_click(to_settings, *pause, "settingg");
    scenes::bind_click(to_settings, to_page, "Close");
    scenes::bind_click(settings_back, *pause, "settingsnazad");
    scenes::bind_click(settings_back, back_page, "Close");
    scenes::bind_click(leave, *pause, "DisconnectPlayer");
    auto& page_back = settings_page.add_component<BackKey>().on_back;
    page_back.add_call(*pause, "settingsnazad");
    page_back.add_call(back_page, "Close");
    // Escape on the help overlay closes it, as its button does; while it is faded out its
    // key is off.
    help_close.game_object().add_component<BackKey>().on_back.add_call(help, "continue");

    help_close.game_object().set_active(false);
    settings_page.set_active(false);
    panel.set_active(false);
  });
  return *pause;
}

}  // namespace hw::game
