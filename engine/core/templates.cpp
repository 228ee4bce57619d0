#include "engine/core/templates.hpp"

#include "engine/core/world.hpp"

namespace hw::engine {

void TemplateRegistry::add(std::string name, TemplateBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

std::vector<std::string> TemplateRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, builder] : builders_) out.push_back(name);
  return out;
}

bool TemplateRegistry::has(std::string_view name) const { return builders_.find(name) != builders_.end(); }

GameObject* TemplateRegistry::instantiate(std::string_view name, const Vec3& position, const Quat& rotation,
                                          GameObject* parent) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    world_.log().error(logcat::templates, "No template named " + std::string(name));
    return nullptr;
  }
  GameObject* made = nullptr;
  TemplateBuilder builder = it->second;  // the builder may register more templates
  world_.build([&] {
    GameObject& root = builder(world_);
    root.set_name(std::string(name) + "(Clone)");
    if (parent) root.transform().set_parent(&parent->transform(), false);
    root.transform().set_position(position);
    root.transform().set_rotation(rotation);
    made = &root;
  });
  return made;
}

}  // namespace hw::engine
