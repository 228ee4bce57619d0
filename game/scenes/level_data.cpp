#include "game/scenes/level_data.hpp"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace hw::game::scenes {

namespace {

using nlohmann::json;
using Err = Unexpected<std::string>;

constexpr std::array<std::string_view, 9> kHolderLists = {
    "SpawnManager",
    "SpawnGameManager",
    "SpawnGameManager1",
    "SpawnGameManager2",
    "SpawnGameManager3",
    "SpawnGameManagerMonster",
    "SpawnGameManagerMonster2",
    "SpawnAI",
    "",
};
constexpr std::array<std::string_view, 4> kSpawnerKinds = {"SpawnG", "SpawnG2", "SpawnG3", "SpawnG4"};
constexpr std::size_t kMaxSpawnPoints = 256;

bool one_of(std::string_view s, auto const& list) {
  for (std::string_view x : list)
    if (!x.empty() && s == x) return true;
  return false;
}

Expected<SpawnerPlacement, std::string> parse_spawner(const json& j, const std::string& path) {
  if (!j.is_object()) return Err(path + ": must be an object");
  SpawnerPlacement s;
  // Pose fields are collected here and handed to parse_pose after the loop, so spawners get the
  // same checks as spawn points.
  json pose = json::object();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "kind" || k == "name") {
      if (!v.is_string()) return Err(path + ": " + k + " must be a string");
      (k == "kind" ? s.kind : s.name) = v.get<std::string>();
    } else if (k == "templates") {
      if (!v.is_array()) return Err(path + ": templates must be a list of names");
      for (const json& t : v) {
        if (!t.is_string()) return Err(path + ": templates must be a list of names");
        s.templates.push_back(t.get<std::string>());
      }
    } else if (k == "i") {
      // The index is compared with the template list only when SpawnGg runs: 2 with two templates
      // loads, but is logged there and spawns nothing.
      if (!v.is_number_integer()) return Err(path + ": i must be a whole number");
      s.i = v.get<int>();
    } else if (k == "position" || k == "euler") {
      pose[k] = v;
    } else {
      return Err(path + ": unknown field \"" + k + "\"");
    }
  }
  if (!one_of(s.kind, kSpawnerKinds)) return Err(path + ": unknown spawner kind \"" + s.kind + "\"");
  // Done after the loop because fields may come in any order; a "SpawnG2" entry with no name
  // becomes an object called "SpawnG2".
  if (s.name.empty()) s.name = s.kind;
  auto p = parse_pose(pose, path);
  if (!p) return Err(p.error());
  s.pose = std::move(*p);
  return s;
}

}  // namespace

Expected<LevelData, std::string> parse_level(std::string_view text) {
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return Err("not a JSON object");
  auto format = doc.find("format");
  if (format == doc.end() || *format != kLevelFormat) return Err("format is not \"" + std::string(kLevelFormat) + "\"");
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || *version != kLevelVersion)
    return Err("version is not " + std::to_string(kLevelVersion));

  LevelData level;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    // "match": the horror placements, read by the match scene (game/match/match_level.hpp);
    // "sound_zones": rooms that ring and ground that is not grass (game/sound/game_sounds.hpp).
    if (k == "format" || k == "version" || k == "match" || k == "sound_zones") continue;
    if (k == "name") {
      if (!v.is_string()) return Err("name must be a string");
      level.name = v.get<std::string>();
    } else if (k == "objects") {
      if (!v.is_array()) return Err("objects must be a list");
      for (std::size_t i = 0; i < v.size(); ++i) {
        auto d = parse_object_description(v[i], {}, "objects[" + std::to_string(i) + "]");
        if (!d) return Err(d.error());
        level.objects.push_back(std::move(*d));
      }
    } else if (k == "spawn_points") {
      if (!v.is_object()) return Err("spawn_points must map holder names to lists");
      for (auto h = v.begin(); h != v.end(); ++h) {
        std::string path = "spawn_points." + h.key();
        if (!one_of(h.key(), kHolderLists)) return Err(path + ": unknown holder");
        if (!h.value().is_array() || h.value().empty() || h.value().size() > kMaxSpawnPoints)
          return Err(path + ": needs 1 to " + std::to_string(kMaxSpawnPoints) + " points");
        auto& list = level.spawn_points[h.key()];
        for (std::size_t i = 0; i < h.value().size(); ++i) {
          auto p = parse_pose(h.value()[i], path + "[" + std::to_string(i) + "]");
          if (!p) return Err(p.error());
          list.push_back(std::move(*p));
        }
      }
    } else if (k == "outdoors") {
      auto o = parse_outdoors(v);
      if (!o) return Err(o.error());
      level.outdoors = std::move(*o);
    } else if (k == "spawners") {
      if (!v.is_array()) return Err("spawners must be a list");
      for (std::size_t i = 0; i < v.size(); ++i) {
        auto s = parse_spawner(v[i], "spawners[" + std::to_string(i) + "]");
        if (!s) return Err(s.error());
        level.spawners.push_back(std::move(*s));
      }
    } else {
      return Err("unknown field \"" + k + "\"");
    }
  }
  return level;
}

Expected<LevelData, std::string> load_level_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Err("cannot open " + path);
  std::ostringstream text;
  // An empty file leaves the text empty, which parse_level then refuses as not a JSON object.
  text << in.rdbuf();
  auto level = parse_level(text.str());
  if (!level) return Err(path + ": " + level.error());
  return level;
}

}  // namespace hw::game::scenes
