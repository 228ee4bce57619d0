#pragma once
// The mesh an object shows; drawn by the MeshRenderer on the same object.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/render/mesh.hpp"

namespace hw::engine {

class MeshFilter : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;
  // Shares the world's mesh of that primitive (the component must be on an object).
  void set_primitive(PrimitiveType type);
  void set_mesh(Mesh m) { mesh = std::make_shared<const Mesh>(std::move(m)); }
};

}  // namespace hw::engine
