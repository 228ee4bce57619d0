#include "game/match/match_level.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace hw::game {

namespace {

using nlohmann::json;
using Err = Unexpected<std::string>;
constexpr float kMaxCoordinate = 100000.0f;
constexpr std::size_t kMaxList = 256;

struct Reader {
  std::string error;

  bool fail(const std::string& e) {
    if (error.empty()) error = e;
    return false;
  }
  bool vec3(const json& v, const std::string& path, engine::Vec3& out) {
    if (!v.is_array() || v.size() != 3) return fail(path + " needs 3 numbers");
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number()) return fail(path + " needs 3 numbers");
      double d = v[i].get<double>();
      if (!std::isfinite(d) || std::abs(d) > kMaxCoordinate) return fail(path + " holds a number out of range");
      out[i] = static_cast<float>(d);
    }
    return true;
  }
  bool text(const json& v, const std::string& path, std::string& out) {
    if (!v.is_string() || v.get_ref<const std::string&>().size() > 256) return fail(path + " must be a short string");
    out = v.get<std::string>();
    return true;
  }
  bool number(const json& v, const std::string& path, float& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) return fail(path + " must be a number");
    out = v.get<float>();
    return true;
  }
  // Pose fields; `extra` handles the fields a kind adds, returning false for unknown ones.
  template <class F>
  bool pose(const json& j, const std::string& path, MatchPose& p, F&& extra) {
    if (!j.is_object()) return fail(path + " must be an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      std::string at = path + "." + k;
      if (k == "name") {
        if (!text(it.value(), at, p.name)) return false;
      } else if (k == "position") {
        if (!vec3(it.value(), at, p.position)) return false;
      } else if (k == "euler") {
        if (!vec3(it.value(), at, p.euler)) return false;
      } else if (k == "size") {
        if (!vec3(it.value(), at, p.size)) return false;
        if (p.size.x <= 0 || p.size.y <= 0 || p.size.z <= 0) return fail(at + " must be positive");
      } else if (!extra(k, it.value(), at)) {
        return error.empty() ? fail(path + ": unknown field \"" + k + "\"") : false;
      }
    }
    return true;
  }
  bool pose(const json& j, const std::string& path, MatchPose& p) {
    return pose(j, path, p, [](const std::string&, const json&, const std::string&) { return false; });
  }
  template <class T, class F>
  bool list(const json& j, const std::string& path, std::vector<T>& out, F&& one) {
    if (!j.is_array() || j.size() > kMaxList) return fail(path + " must be a list of up to 256");
    for (std::size_t i = 0; i < j.size(); ++i) {
      T item;
      if (!one(j[i], path + "[" + std::to_string(i) + "]", item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  }
  bool zone(const json& j, const std::string& path, MatchZone& z) {
    return pose(j, path, z, [&](const std::string& k, const json& v, const std::string& at) {
      if (k == "kind") return text(v, at, z.kind);
      if (k == "clip") return text(v, at, z.clip);
      if (k == "clip_s") return number(v, at, z.clip_s);
      if (k == "i") {
        if (!v.is_number_integer()) return fail(at + " must be a whole number");
        z.i = v.get<int>();
        return true;
      }
      if (k == "templates") {
        if (!v.is_array()) return fail(at + " must be a list of names");
        for (const json& t : v) {
          std::string s;
          if (!text(t, at, s)) return false;
          z.templates.push_back(s);
        }
        return true;
      }
      return false;
    });
  }
};

}  // namespace

Expected<MatchLevel, std::string> parse_match_level(std::string_view level_file_text) {
  json doc = json::parse(level_file_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return Err("not a JSON object");
  MatchLevel m;
  auto section = doc.find("match");
  if (section == doc.end()) return m;
  if (!section->is_object()) return Err("match must be an object");
  Reader r;
  auto pose_of = [&](const json& j, const std::string& path, MatchPose& p) { return r.pose(j, path, p); };
  auto one_pose = [&](const json& j, const std::string& path, std::optional<MatchPose>& out) {
    MatchPose p;
    if (!r.pose(j, path, p)) return false;
    out = p;
    return true;
  };
  for (auto it = section->begin(); it != section->end() && r.error.empty(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    std::string path = "match." + k;
    if (k == "pages") {
      r.list(v, path, m.pages, pose_of);
    } else if (k == "pages_total") {
      if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 100) r.fail(path + " must be 1 to 100");
      else m.pages_total = v.get<int>();
    } else if (k == "win_light") {
      one_pose(v, path, m.win_light);
    } else if (k == "death_cam") {
      one_pose(v, path, m.death_cam);
    } else if (k == "trap") {
      one_pose(v, path, m.trap);
    } else if (k == "monsters") {
      r.list(v, path, m.monsters, [&](const json& j, const std::string& p, MatchMonster& mo) {
        return r.pose(j, p, mo, [&](const std::string& key, const json& val, const std::string& at) {
          if (key != "high_alert") return false;
          if (!val.is_boolean()) return r.fail(at + " must be true or false");
          mo.high_alert = val.get<bool>();
          return true;
        });
      });
    } else if (k == "ambush") {
      r.list(v, path, m.ambush, [&](const json& j, const std::string& p, MatchZone& z) {
        if (!r.zone(j, p, z)) return false;
        if (z.kind != "aitrigger1" && z.kind != "aitrigger2")
          return r.fail(p + ": unknown zone kind \"" + z.kind + "\"");
        return true;
      });
    } else if (k == "sound_triggers") {
      r.list(v, path, m.sound_triggers, [&](const json& j, const std::string& p, MatchZone& z) {
        if (!r.zone(j, p, z)) return false;
        if (z.kind != "TriggerSound" && z.kind != "TriggerAnimSound")
          return r.fail(p + ": unknown trigger kind \"" + z.kind + "\"");
        return true;
      });
    } else if (k == "hiding") {
      r.list(v, path, m.hiding, [&](const json& j, const std::string& p, MatchHiding& h) {
        return r.pose(j, p, h, [&](const std::string& key, const json& val, const std::string& at) {
          if (key != "camera") return false;
          return r.pose(val, at, h.camera);
        });
      });
    } else if (k == "easter_egg") {
      MatchPose egg;
      MatchPose painting;
      bool has_painting = false;
      if (r.pose(v, path, egg, [&](const std::string& key, const json& val, const std::string& at) {
            if (key != "painting") return false;
            has_painting = true;
            return r.pose(val, at, painting);
          })) {
        m.easter_egg = egg;
        if (has_painting) m.painting = painting;
      }
    } else if (k == "sun_and_moon") {
      MatchPose p;
      if (r.pose(v, path, p, [&](const std::string& key, const json& val, const std::string& at) {
            return key == "speed" && r.number(val, at, m.sun_and_moon_speed);
          }))
        m.sun_and_moon = p;
    } else if (k == "lamps") {
      r.list(v, path, m.lamps, pose_of);
    } else if (k == "chance_zones") {
      r.list(v, path, m.chance_zones, [&](const json& j, const std::string& p, MatchZone& z) {
        if (!r.zone(j, p, z)) return false;
        if (z.kind != "TRIGGERDIE1" && z.kind != "triggerr1")
          return r.fail(p + ": unknown chance zone kind \"" + z.kind + "\"");
        return true;
      });
    } else if (k == "loss_delay_s") {
      if (r.number(v, path, m.loss_delay_s) && !(m.loss_delay_s > 0 && m.loss_delay_s <= 3600))
        r.fail(path + " must be more than 0 and at most 3600");
    } else {
      r.fail("match: unknown field \"" + k + "\"");
    }
  }
  if (!r.error.empty()) return Err(r.error);
  return m;
}

}  // namespace hw::game
