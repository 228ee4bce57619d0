#pragma once
// The colours that tell skins and characters apart. The shop's preview models, the menu's
// display models and the dressed avatar in the match all take them from here, so what a
// player picks in the menu is what the others see on the avatar.
#include <array>
#include <cstddef>

#include "engine/core/math.hpp"

namespace hw::game {

inline constexpr std::array<engine::Vec4, 6> kModelTints = {{
    {0.80f, 0.75f, 0.65f, 1},
    {0.30f, 0.45f, 0.75f, 1},
    {0.70f, 0.25f, 0.25f, 1},
    {0.25f, 0.60f, 0.30f, 1},
    {0.55f, 0.35f, 0.65f, 1},
    {0.85f, 0.65f, 0.20f, 1},
}};

// Skin k: the outfit (torso and arms).
inline engine::Vec4 skin_tint(std::size_t skin) { return kModelTints[skin % kModelTints.size()]; }
// Character k: the build's own colour (head and legs).
inline engine::Vec4 character_tint(std::size_t character) { return kModelTints[(character + 1) % kModelTints.size()]; }

inline constexpr int kSkinCount = 5;
inline constexpr int kCharacterCount = 4;

}  // namespace hw::game
