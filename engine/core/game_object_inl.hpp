#pragma once
// Template members of GameObject; they need the World's definition.
#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/world.hpp"

namespace hw::engine {

namespace detail {
// "hw::game::Launcher" -> "Launcher": the design's class names, for logs.
inline std::string short_type_name(const std::type_info& ti) {
  int status = 0;
  char* d = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
  // If demangling fails the raw type name is used; d is then null, which free accepts.
  std::string s = (status == 0 && d) ? d : ti.name();
  std::free(d);
  auto pos = s.rfind("::");
  return pos == std::string::npos ? s : s.substr(pos + 2);
}
}  // namespace detail

template <class T, class... A>
T& GameObject::add_component(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto c = world_->pools_.template make<T>(std::forward<A>(args)...);
  T& ref = *c;
  // The class name is worked out once per class: demangling is dear.
  const MethodTable* table = world_->methods().template find_table<T>();
  if (!table) table = &world_->methods().template table_for<T>(detail::short_type_name(typeid(T)));
  attach(std::move(c), *table);
  return ref;
}

template <class T>
T* GameObject::get_component() const {
  for (auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  // An inactive child ends the search of its whole subtree, not just of itself.
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (auto* t = get_component<T>()) return t;
  // The first child's entire subtree is searched before the second child.
  for (Transform* ch : transform_.children())
    if (auto* t = ch->game_object().template get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  if (!include_inactive && !active_in_hierarchy_) return out;
  for (T* t : get_components<T>()) out.push_back(t);
  for (Transform* ch : transform_.children())
    for (T* t : ch->game_object().template get_components_in_children<T>(include_inactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
  // Starts with this object and, unlike the child searches, ignores active flags.
  for (const GameObject* o = this; o; o = o->parent())
    if (auto* t = o->get_component<T>()) return t;
  return nullptr;
}

}  // namespace hw::engine
