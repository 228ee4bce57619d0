#pragma once
// A plain-data description of an object tree: names, tags, layers, poses, an optional
// built-in shape with its colour, an optional world label, and children. Level files and
// downloaded bundles both describe objects this way. It is data only: building one makes
// objects and the few fixed components named here, never anything the data chooses.
//
// JSON shape of one node (every field optional except "name"):
//   { "name": "Crate", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//     "primitive": "cube", "solid": true, "color": [r, g, b, a], "label": "text",
//     "material": "planks", "uv_scale": 0.5,
//     "children": [ ...nodes... ] }
// Unknown fields are refused, so a typo never silently drops a value. A shape is solid
// (it gets a collider of its own size, so bodies stand on floors and stop at walls)
// unless "solid" is false. A "material" is a generated one (engine/content/textures.hpp)
// that the colour tints; its texels are laid out in world metres, "uv_scale" repeats per
// metre (0.5 when absent), so walls of every size show boards and tiles of one size.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game::scenes {

struct ObjectDescription {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 euler{0, 0, 0};  // degrees
  engine::Vec3 scale{1, 1, 1};
  std::optional<engine::PrimitiveType> primitive;
  bool solid = true;
  engine::Vec4 color{1, 1, 1, 1};
  std::string material;
  float uv_scale = 0.5f;
  std::string label;
  std::vector<ObjectDescription> children;
};

struct DescriptionLimits {
  int max_depth = 16;
  int max_nodes = 4096;
  std::size_t max_string = 256;      // bytes, for names, tags and labels
  float max_coordinate = 100000.0f;  // metres (and degrees, and scale factors)
};

// Errors name the node path and the fault ("objects[2].children[0]: position needs 3 numbers").
Expected<ObjectDescription, std::string> parse_object_description(const nlohmann::json& node,
                                                                  const DescriptionLimits& limits = {},
                                                                  const std::string& path = "object");

// Reads a pose-only entry ({"position": [...], "euler": [...]}), used for spawn points.
Expected<ObjectDescription, std::string> parse_pose(const nlohmann::json& node, const std::string& path,
                                                    const DescriptionLimits& limits = {});

// Builds the tree (under `parent` when given). Call inside a World::build scope to defer
// the hooks of added components until the tree is complete.
engine::GameObject& build_object(engine::World& world, const ObjectDescription& d,
                                 engine::GameObject* parent = nullptr);

}  // namespace hw::game::scenes
