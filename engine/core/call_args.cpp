/*
 * Names a call value's type for error messages by its variant index, so the cases must follow
 * CallValue's order.
 */
#include "engine/core/call_args.hpp"

namespace hw::engine {

const char* call_value_type_name(const CallValue& v) {
  switch (v.index()) {
    case 0: return "bool";
    case 1: return "int";
    case 2: return "float";
    case 3: return "string";
    case 4: return "vector";
    case 5: return "quaternion";
  }
  return "?";
}

}  // namespace hw::engine
