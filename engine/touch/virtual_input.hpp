#pragma once
// Cross-platform virtual input: axes and buttons that code sets by name, which every
// reader of the world's input then sees (Input::axis / Input::button), ahead of device
// input. The touch controls feed "Horizontal", "Vertical", "Mouse X" and "Mouse Y"
// through it, so movement and look code reads the same axes on a phone and a desktop.
//
// The names set through here are remembered per world, so a scene that owned the touch
// controls can hand the axes back to the devices with release_all().
#include <set>
#include <string>
#include <string_view>

namespace hw::engine {
class World;
}

namespace hw::engine::touch {

class VirtualInput {
 public:
  static VirtualInput& of(World& world);

  void set_axis(std::string_view name, float value);
  void set_button(std::string_view name, bool down);
  // The axis as the world reads it (the virtual value while set).
  float axis(std::string_view name) const;
  bool axis_exists(std::string_view name) const;
  // Clears one axis / every axis set through here; the devices' values show again.
  void release_axis(std::string_view name);
  void release_all();

  explicit VirtualInput(World* world = nullptr) : world_(world) {}

 private:
  World* world_;
  std::set<std::string, std::less<>> axes_;
};

}  // namespace hw::engine::touch
