#include "game/comms/nickname_widgets.hpp"

#include "engine/core/world.hpp"
#include "game/core/localised_label.hpp"

namespace hw::game {

PlayerNameManager& build_nickname_field(engine::World& w, engine::GameObject& parent, const engine::ui::Placement& at) {
  PlayerNameManager* manager = nullptr;
  w.build([&] {
    // The caption sits left of the field, wide enough for "Nickname" in every language.
    engine::ui::Placement caption_at{at.anchor, {170, at.size.y}, {at.offset.x - at.size.x / 2 - 95, at.offset.y}};
    engine::GameObject& caption = engine::ui::make_text(w, parent, "NicknameCaption", caption_at, "");
    caption.get_component<engine::ui::Text>()->alignment = engine::ui::TextAlign::MiddleRight;
    localise<TextLanguagePing>(caption, {"Ваш ник", "Nickname", "Apelido", "Ваш нік"});

    engine::GameObject& field = engine::ui::make_input_field(w, parent, "NicknameInput", at);
    auto* input = field.get_component<engine::ui::InputField>();
    input->character_limit = kNicknameCharacterLimit;
    manager = &field.add_component<PlayerNameManager>();
    manager->usernameInput = input->ref<engine::ui::InputField>();
    input->on_value_changed.add_call(*manager, "OnUsernameInputValueChanged");
  });
  return *manager;
}

}  // namespace hw::game
