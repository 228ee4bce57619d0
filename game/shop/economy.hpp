#pragma once
// What grants coins and what skins cost (docs/economy.md explains the sums). The first
// skin on sale costs about two to three matches of play: a won match, all four pages
// found, brings 350 coins; a match lost after two pages, 100.
#include <array>
#include <cstdint>

namespace hw::game::economy {

inline constexpr std::int32_t kCoinsPerPage = 50;            // each page found, to its finder
inline constexpr std::int32_t kCoinsForMatchWon = 150;       // to every player when the last page is found
inline constexpr std::int32_t kCoinsPerRewardedVideo = 100;  // a rewarded video watched to the end

// Skin prices in display order. Skin 0 is the starting one; skins 3 and 4 come owned when
// the shop first opens, so their prices are never asked.
inline constexpr std::array<std::int32_t, 5> kSkinCosts = {0, 700, 1000, 1500, 2000};

}  // namespace hw::game::economy
