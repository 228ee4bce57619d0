/*
 * Keeps the quality level a valid index into the three names: -5 becomes 0, 7 becomes 2.
 */
#include "engine/app/application.hpp"

namespace hw::engine {

GraphicsSettings::GraphicsSettings() : quality_names_{"Low", "Medium", "High"} {}

void GraphicsSettings::set_quality_level(int level) {
  int top = static_cast<int>(quality_names_.size()) - 1;
  quality_level_ = level < 0 ? 0 : (level > top ? top : level);
}

}  // namespace hw::engine
