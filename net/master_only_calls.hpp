#pragma once
// Remote calls the protocol marks master-only: the game sends them from the room's master
// client alone (the match's spawn call, the networked car's colours), so the room server
// refuses them from anyone else. A name the game also uses for a call any player may send
// cannot be listed here.
#include <array>
#include <string_view>

namespace hw::net {

inline constexpr std::array<std::string_view, 8> kMasterOnlyCalls = {
    "SpawnGg",         "SetColorNetRed",    "SetColorNetBlack",  "SetColorNetGreen",
    "SetColorNetAqua", "SetColorNetOrange", "SetColorNetPurple", "SetColorNetYellow",
};

}  // namespace hw::net
