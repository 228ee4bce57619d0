#pragma once
// The horror placements of a level file: the "match" section of assets/levels/NAME.json,
// beside the geometry ("objects") and the spawn points. Data only; the match scene
// builder turns it into objects and components.
//
//   "match": {
//     "pages":     [ {"name": "Page (0)", "position": [x,y,z], "euler": [x,y,z]} ... ],
//     "pages_total": 4,
//     "win_light": {"position": [...], "euler": [...]},
//     "monsters":  [ {"name": "Slender", "position": [...], "high_alert": false} ],
//     "death_cam": {"position": [...]},
//     "ambush":    [ {"kind": "aitrigger1", "name": "...", "position": [...], "size": [...],
//                     "templates": ["Zombie"], "i": 0} ],
//     "hiding":    [ {"name": "Wardrobe", "position": [...], "size": [...],
//                     "camera": {"position": [...], "euler": [...]}} ],
//     "trap":      {"position": [...], "size": [...]},
//     "easter_egg": {"position": [...], "size": [...], "painting": {"position": [...], "euler": [...]}},
//     "sound_triggers": [ {"kind": "TriggerSound", "name": "...", "position": [...], "size": [...],
//                          "clip": "creak", "clip_s": 1.0} ],
//     "sun_and_moon": {"position": [...], "speed": 1.5},
//     "lamps":     [ {"position": [...]} x 8 ],
//     "chance_zones": [ {"kind": "TRIGGERDIE1", "name": "...", "position": [...], "size": [...]} ],
//     "loss_delay_s": 30
//   }
// Unknown fields are refused, so a typo never silently drops a placement.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "engine/core/math.hpp"

namespace hw::game {

struct MatchPose {
  std::string name;
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 euler{0, 0, 0};
  engine::Vec3 size{1, 1, 1};
};

struct MatchZone : MatchPose {
  std::string kind;  // aitrigger1/aitrigger2, TriggerSound/TriggerAnimSound, TRIGGERDIE1/triggerr1
  std::vector<std::string> templates;
  int i = 0;
  std::string clip;  // sound triggers: the clip's name
  float clip_s = 1.0f;
};

struct MatchMonster : MatchPose {
  bool high_alert = false;
};

struct MatchHiding : MatchPose {
  MatchPose camera;
};

struct MatchLevel {
  std::vector<MatchPose> pages;
  int pages_total = 4;
  std::optional<MatchPose> win_light;
  std::vector<MatchMonster> monsters;
  std::optional<MatchPose> death_cam;
  std::vector<MatchZone> ambush;
  std::vector<MatchHiding> hiding;
  std::optional<MatchPose> trap;
  std::optional<MatchPose> easter_egg;
  std::optional<MatchPose> painting;
  std::vector<MatchZone> sound_triggers;
  std::optional<MatchPose> sun_and_moon;
  float sun_and_moon_speed = 1.0f;
  std::vector<MatchPose> lamps;
  // Revival by chance.
  std::vector<MatchZone> chance_zones;
  // How long every player must be dead together before the match is lost.
  float loss_delay_s = 30.0f;
};

// The "match" section of a whole level file; an empty MatchLevel when it has none.
// Errors name the place ("match.hiding[1]: size needs 3 numbers").
Expected<MatchLevel, std::string> parse_match_level(std::string_view level_file_text);

}  // namespace hw::game
