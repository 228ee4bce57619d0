#pragma once
// The workshop's content as data (assets/workshop/*.json): the selectable cars with their
// wheels, pivots, liveries and mounted parts; the shop's part templates; the parts the
// garage starts with; the points, colours and sounds of the garage. build_workshop turns
// a document into the garage's objects and its CarConstructorCore.
//
// A part is written with CarPart's own field names ("showedname", "Price",
// "engineparttype": "Camshaft", ...), enumeration values by member name, plus:
//   "id"        a name other entries use in "DependsOn" (shop templates)
//   "name"      the object name (default: showedname)
//   "position", "rotation" (Euler degrees), "scale"   local pose under its parent
//   "primitive" ("cube", "cylinder", ...), "color"    what it looks like
//   "children"  sub-parts (and plain child objects, which carry no CarPart fields)
// A broken entry (unknown kind, wrong type) is logged with its path and left out; the
// rest of the garage is still built. A document that is not a workshop at all is an
// error.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "base/expected.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game::workshop {

class CarConstructorCore;

struct WorkshopBuild {
  ::hw::engine::Ref<CarConstructorCore> core;
  int cars = 0;
  int shop_templates = 0;
  int garage_parts = 0;
  int skipped_entries = 0;  // broken entries left out (each logged)
};

hw::Expected<WorkshopBuild, std::string> build_workshop(::hw::engine::World& world, const nlohmann::json& doc);
// Reads and builds a file; a missing or unparsable file is an error naming the path.
hw::Expected<WorkshopBuild, std::string> build_workshop_file(::hw::engine::World& world, const std::string& path);

}  // namespace hw::game::workshop
