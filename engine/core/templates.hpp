#pragma once
// Templates: named object builders. Local and networked instantiation both go through
// them; a copy is named like its template plus "(Clone)".
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine {

class World;
class GameObject;

using TemplateBuilder = std::function<GameObject&(World&)>;

class TemplateRegistry {
 public:
  explicit TemplateRegistry(World& world) : world_(world) {}
  void add(std::string name, TemplateBuilder builder);
  bool has(std::string_view name) const;
  // Every registered name, sorted.
  std::vector<std::string> names() const;
  // Builds a copy at the given pose; its hooks run once it is fully built. An unknown
  // name is logged and gives nullptr.
  GameObject* instantiate(std::string_view name, const Vec3& position = vec::zero,
                          const Quat& rotation = Quat(1, 0, 0, 0), GameObject* parent = nullptr);

 private:
  World& world_;
  std::map<std::string, TemplateBuilder, std::less<>> builders_;
};

}  // namespace hw::engine
