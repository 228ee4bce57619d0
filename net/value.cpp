#include "net/value.hpp"

namespace hw::net {

const char* to_string(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Vec3: return "vector";
    case ValueKind::Quat: return "quaternion";
  }
  return "?";
}

}  // namespace hw::net
