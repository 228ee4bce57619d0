#include "engine/render/post_effects.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/camera.hpp"

namespace hw::engine {

std::optional<PostEffectSettings> post_effects_for(World& world, const Camera& camera) {
  for (auto* own : camera.game_object().get_components<PostProcessOverride>())
    if (own->is_active_and_enabled()) return own->settings;
  bool switched_on = false;
  for (auto* layer : camera.game_object().get_components<PostProcessLayer>())
    if (layer->is_active_and_enabled()) switched_on = true;
  if (!switched_on) return std::nullopt;
  for (auto* volume : world.find_objects_of_type<PostProcessVolume>())
    if (volume->is_active_and_enabled()) return volume->settings;
  return std::nullopt;
}

}  // namespace hw::engine
