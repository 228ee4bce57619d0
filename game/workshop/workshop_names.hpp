#pragma once
// Fixed object names of the workshop: a car's three group roots, by which the garage
// finds where each kind of part is mounted.
#include <string_view>

#include "game/workshop/car_part.hpp"

namespace hw::game::workshop::names {

inline constexpr std::string_view kBodyRoot = "Body";
inline constexpr std::string_view kSuspensionRoot = "Suspension";
inline constexpr std::string_view kEngineRoot = "Engine";

}  // namespace hw::game::workshop::names

namespace hw::game::workshop {

inline std::string_view group_name(CarPart::PartType t) {
  switch (t) {
    case CarPart::PartType::BodyPart: return names::kBodyRoot;
    case CarPart::PartType::EnginePart: return names::kEngineRoot;
    case CarPart::PartType::SuspensionPart: return names::kSuspensionRoot;
  }
  return {};
}

}  // namespace hw::game::workshop
