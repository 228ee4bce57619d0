#pragma once
// Draws the retained interface (canvases of images and texts, input fields, sliders)
// through an ImGui draw list, in the order the event system hits them in reverse: lower
// canvas sort orders first, then the hierarchy depth first, children above their parent.
// Canvas groups fade their subtree; controls that are not interactable are dimmed; a
// scroll rect clips its content to its viewport.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/rect.hpp"

struct ImDrawList;

namespace hw::engine {
class World;
}

namespace hw::frontend {

struct Fonts;

// A GL texture id for an interface sprite by name, or 0. Images without a sprite draw as
// plain rectangles of their colour; images whose sprite is missing as faint panels.
using SpriteLookup = std::function<unsigned(const std::string& name)>;

struct UiPaintStats {
  int canvases = 0;
  int images = 0;
  int texts = 0;
  // Where the interface shows something (an image or a text), top-left origin; panels over
  // most of the screen (menus, shades) are left out. Name tags over the scene keep off these.
  std::vector<engine::Rect> shown;
};

UiPaintStats paint_ui(engine::World& world, ImDrawList* list, const Fonts& fonts, const SpriteLookup& sprites,
                      float screen_height);

}  // namespace hw::frontend
