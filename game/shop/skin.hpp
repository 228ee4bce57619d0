#pragma once
// Skin: the shop's record of one skin, set in the scene.
#include <cstdint>

namespace hw::game {

struct Skin {
  std::int32_t cost = 0;  // price in coins
  bool inStock = false;   // owned; loaded from the stored flags when the shop is created
  // Set in the scene: the skin shows the selected caption and cannot be selected. The
  // shop never changes it; the selection itself is stored under "chosenSkin1".
  bool isChosen = false;
};

}  // namespace hw::game
