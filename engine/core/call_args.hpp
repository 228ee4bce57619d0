#pragma once
// Values carried by named-method calls: remote calls, button/slider bindings and
// animation events all pass their arguments as CallArgs.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine {

using CallValue = std::variant<bool, std::int32_t, float, std::string, Vec3, Quat>;
using CallArgs = std::vector<CallValue>;

const char* call_value_type_name(const CallValue& v);

// Converts one argument to a parameter type. Ints widen to float; nothing else converts.
template <class P>
bool call_arg_to(const CallValue& v, P& out) {
  using D = std::decay_t<P>;
  if constexpr (std::is_same_v<D, float>) {
    if (auto* f = std::get_if<float>(&v)) {
      out = *f;
      return true;
    }
    if (auto* i = std::get_if<std::int32_t>(&v)) {
      out = static_cast<float>(*i);
      return true;
    }
    return false;
  } else if constexpr (std::is_same_v<D, int>) {
    if (auto* i = std::get_if<std::int32_t>(&v)) {
      out = *i;
      return true;
    }
    return false;
  } else {
    if (auto* p = std::get_if<D>(&v)) {
      out = *p;
      return true;
    }
    return false;
  }
}

}  // namespace hw::engine
