#pragma once
// The log categories of the engine's subsystems, and `game` for gameplay components.
#include "base/log.hpp"

namespace hw::logcat {

inline constexpr LogCategory game{"game"};
inline constexpr LogCategory ads{"ads"};
inline constexpr LogCategory ai{"ai"};
inline constexpr LogCategory anim{"anim"};
inline constexpr LogCategory audio{"audio"};
inline constexpr LogCategory gui{"gui"};
inline constexpr LogCategory methods{"methods"};
inline constexpr LogCategory nav{"nav"};
inline constexpr LogCategory net{"net"};
inline constexpr LogCategory network{"network"};
inline constexpr LogCategory physics{"physics"};
inline constexpr LogCategory prefs{"prefs"};
inline constexpr LogCategory render{"render"};
inline constexpr LogCategory routines{"routines"};
inline constexpr LogCategory scenes{"scenes"};
inline constexpr LogCategory templates{"templates"};
inline constexpr LogCategory ui{"ui"};

}  // namespace hw::logcat
