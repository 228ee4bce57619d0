#pragma once
// Replays what the immediate-mode interface drew in its last Repaint pass through an ImGui
// draw list: boxes and buttons as panels with their text, labels as text, toggles with a
// check box, selection grid cells (the selected one lit), textures, and tooltips. Clip
// rectangles of scroll views and rotations about a pivot are kept.
#include <functional>
#include <string>

struct ImDrawList;

namespace hw::engine {
class World;
}

namespace hw::frontend {

struct Fonts;
using TextureLookup = std::function<unsigned(const std::string& name)>;

// Returns how many commands were drawn (0 when the world has no immediate interface).
int paint_gui(engine::World& world, ImDrawList* list, const Fonts& fonts, const TextureLookup& textures);

}  // namespace hw::frontend
