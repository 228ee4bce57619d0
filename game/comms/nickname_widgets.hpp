#pragma once
// Scene builders for the nickname components: the main menu's nickname field
// ("NicknameInput", with its caption "NicknameCaption") and labels that show the own
// name ("OwnName" by default). Each runs inside its own World::build scope.
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/comms/nicknames.hpp"

namespace hw::game {

// Longest nickname the field takes, in characters; the room service refuses longer ones.
inline constexpr int kNicknameCharacterLimit = 20;

PlayerNameManager& build_nickname_field(engine::World& world, engine::GameObject& parent,
                                        const engine::ui::Placement& at);

// A label showing the local nickname every frame, through the label class L
// (NickNameMenu on menus, NickNameView in the match).
template <class L>
L& build_own_name_label(engine::World& world, engine::GameObject& parent, const engine::ui::Placement& at,
                        std::string name = "OwnName") {
  L* label = nullptr;
  world.build([&] {
    engine::GameObject& o = engine::ui::make_text(world, parent, std::move(name), at, "");
    auto* t = o.get_component<engine::ui::Text>();
    t->alignment = engine::ui::TextAlign::MiddleLeft;
    t->font_size = 30;
    label = &o.add_component<L>();
    label->text = t->ref<engine::ui::Text>();
  });
  return *label;
}

}  // namespace hw::game
