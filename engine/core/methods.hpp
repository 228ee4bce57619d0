#pragma once
// The named-method registry. A component class lists the methods the design calls by
// name (delayed calls, remote calls, button and slider bindings, animation events):
//
//   static void declare_methods(MethodTable& t) {
//     t.add("Button2", &Launcher::Button2);
//     t.add("SetVolume", &Settings::SetVolume);   // one float argument
//   }
//
// The world builds each class's table once (per world, never in a static) the first time
// a component of that class is added. A call with an unknown name, or with arguments that
// do not fit, is a logged configuration fault and does nothing. Bindings (buttons, sliders,
// animation events) are checked against the table when they are made (check_binding), so a
// misspelt name is refused at once with the class and method named.
//
// Each entry is a Method: its call and what is known of it. add() returns the entry, so a
// declaration can mark more about a method as the registry grows.
//
// Remote calls reach only the methods marked for them: buttons and remote-call targets
// share one table, and another player must not be able to press this client's buttons
// ("LeaveRoom", "StartGame") by naming them in a remote call.
//
//     t.add("SpawnGg", &SpawnG::SpawnGg).remote_call();
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "engine/core/call_args.hpp"

namespace hw::engine {

class Component;

using MethodFn = std::function<bool(Component&, const CallArgs&)>;

// Any number of arguments: a raw entry that checks its own.
inline constexpr std::size_t kAnyArity = static_cast<std::size_t>(-1);

struct Method {
  MethodFn call;
  std::size_t arity = kAnyArity;  // how many arguments it takes
  bool remote = false;            // callable by remote call (the class's design names it as one)

  Method& remote_call() {
    remote = true;
    return *this;
  }
};

class MethodTable {
 public:
  explicit MethodTable(std::string class_name) : class_name_(std::move(class_name)) {}

  const std::string& class_name() const { return class_name_; }

  Method& add_raw(std::string name, MethodFn fn, std::size_t arity = kAnyArity) {
    Method& m = methods_[std::move(name)];
    m.call = std::move(fn);
    m.arity = arity;
    return m;
  }

  // Binds a member function; its parameters are filled from CallArgs by position.
  template <class T, class... P>
  Method& add(std::string name, void (T::*m)(P...)) {
    return add_raw(
        std::move(name),
        [m](Component& c, const CallArgs& args) -> bool {
          if (args.size() != sizeof...(P)) return false;
          T& self = static_cast<T&>(c);
          return call_with<T, std::decay_t<P>...>(self, m, args, std::index_sequence_for<P...>{});
        },
        sizeof...(P));
  }

  const Method* method(std::string_view name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
  }
  const MethodFn* find(std::string_view name) const {
    const Method* m = method(name);
    return m ? &m->call : nullptr;
  }
  // The table's own copy of a method name (stable for the table's life), or nullptr.
  const std::string* key_of(std::string_view name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->first;
  }
  // Both at once, for callers that keep the key with the call (one hash lookup, not two).
  std::pair<const std::string*, const MethodFn*> key_and_call(std::string_view name) const {
    auto it = methods_.find(name);
    if (it == methods_.end()) return {nullptr, nullptr};
    return {&it->first, &it->second.call};
  }
  bool has(std::string_view name) const { return method(name) != nullptr; }

  // Why a binding to `name` with `arity` arguments cannot work, naming the class and the
  // method ("Launcher declares no method Button3"); empty when it can.
  std::string check_binding(std::string_view name, std::size_t arity) const {
    const Method* m = method(name);
    if (!m) return class_name_ + " declares no method " + std::string(name);
    if (m->arity != kAnyArity && m->arity != arity)
      return class_name_ + "." + std::string(name) + " takes " + std::to_string(m->arity) + " argument(s), not " +
             std::to_string(arity);
    return {};
  }

 private:
  template <class T, class... D, class M, std::size_t... I>
  static bool call_with(T& self, M m, const CallArgs& args, std::index_sequence<I...>) {
    std::tuple<D...> values;
    bool ok = (call_arg_to(args[I], std::get<I>(values)) && ... && true);
    if (!ok) return false;
    (self.*m)(std::get<I>(values)...);
    return true;
  }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::string class_name_;
  std::unordered_map<std::string, Method, Hash, std::equal_to<>> methods_;
};

class MethodRegistry {
 public:
  // The table of a class, if one was built.
  template <class T>
  const MethodTable* find_table() const {
    auto it = tables_.find(std::type_index(typeid(T)));
    return it == tables_.end() ? nullptr : it->second.get();
  }
  // The table of a class, built on first use through T::declare_methods when it exists.
  template <class T>
  const MethodTable& table_for(std::string_view class_name) {
    auto key = std::type_index(typeid(T));
    auto it = tables_.find(key);
    if (it != tables_.end()) return *it->second;
    auto table = std::make_unique<MethodTable>(std::string(class_name));
    if constexpr (requires(MethodTable & t) { T::declare_methods(t); }) T::declare_methods(*table);
    return *tables_.emplace(key, std::move(table)).first->second;
  }

 private:
  std::unordered_map<std::type_index, std::unique_ptr<MethodTable>> tables_;
};

}  // namespace hw::engine
