#pragma once
// The seven car colours of the colour screen: each with its stored flag, its remote call
// and its 0..255 channel values. Applied colours are each channel / 255 in single
// precision.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/math.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

struct CarColour {
  std::string_view name;  // "Red": the local step is "SetColor" + name
  keys::FlagKey key;
  std::string_view remote_call;
  std::uint8_t r, g, b, a;

  engine::Vec4 rgba() const {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
  }
};

// In the order the stored flags are tested.
inline constexpr std::array<CarColour, 7> kCarColours = {{
    {"Red", keys::kSetColorRed, "SetColorNetRed", 111, 33, 2, 96},
    {"Black", keys::kSetColorBlack, "SetColorNetBlack", 0, 0, 0, 255},
    {"Green", keys::kSetColorGreen, "SetColorNetGreen", 19, 53, 23, 255},
    {"Aqua", keys::kSetColorAqua, "SetColorNetAqua", 138, 132, 175, 255},
    {"Orange", keys::kSetColorOrange, "SetColorNetOrange", 197, 97, 35, 255},
    {"Purple", keys::kSetColorPurple, "SetColorNetPurple", 98, 52, 147, 96},
    {"Yellow", keys::kSetColorYellow, "SetColorNetYellow", 178, 114, 22, 194},
}};

enum class CarColourId { Red, Black, Green, Aqua, Orange, Purple, Yellow };

inline const CarColour& car_colour(CarColourId id) { return kCarColours[static_cast<std::size_t>(id)]; }

}  // namespace hw::game
