#include "engine/network/net_convert.hpp"

namespace hw::engine {

net::Value to_net(const CallValue& v) {
  return std::visit(
      [](const auto& x) -> net::Value {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Vec3> || std::is_same_v<T, Quat>) return to_net(x);
        else return x;
      },
      v);
}

CallValue from_net(const net::Value& v) {
  return std::visit(
      [](const auto& x) -> CallValue {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, net::Vec3> || std::is_same_v<T, net::Quat>) return from_net(x);
        else return x;
      },
      v);
}

net::Values to_net(const CallArgs& args) {
  net::Values out;
  out.reserve(args.size());
  for (auto& a : args) out.push_back(to_net(a));
  return out;
}

CallArgs from_net(const net::Values& values) {
  CallArgs out;
  out.reserve(values.size());
  for (auto& v : values) out.push_back(from_net(v));
  return out;
}

}  // namespace hw::engine
