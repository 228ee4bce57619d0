#pragma once
// PaintMaterial: the name of the material a part's renderer draws with. Our renderers
// carry one unnamed material each; the paint rules and the liveries find the car paint
// and the rim paint by this name (a copied part's material reads NAME + " (Instance)",
// as a material instanced for one renderer does).
#include <string>

#include "engine/core/component.hpp"

namespace hw::game::workshop {

class PaintMaterial : public ::hw::engine::Component {
 public:
  std::string name;
};

}  // namespace hw::game::workshop
