#include "game/sound/game_sounds.hpp"

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/pcm_clip.hpp"
#include "engine/audio/reverb_zone.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button_feedback.hpp"
#include "game/content/generated_content.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/scenes/scene_context.hpp"
#include "game/sound/match_sounds.hpp"
#include "game/sound/sound_recipes.hpp"

namespace hw::game::sound {

namespace {

using engine::audio::ClipRef;
using engine::audio::make_clip;
using Recipe = std::function<PcmClip(std::uint64_t seed)>;

struct Row {
  std::string name;
  Recipe make;
  float length_s;  // what the recipe makes; the scenes' clips say so without making it
};

// The game's choice of sound for every clip name it uses.
std::vector<Row> sound_table() {
  std::vector<Row> rows = {
      {"menu_music", menu_drone, 24.0f},
      {"din", start_boom, 1.0f},
      {"click", click, 0.06f},
      {"wind", wind, 12.0f},
      {"crickets", crickets, 6.0f},
      {"owl", owl, 2.4f},
      {"crow", crow, 0.8f},
      {"growl", growl, 1.6f},
      {"monsterstep1", monster_step, 0.3f},
      {"monsterstep2", monster_step, 0.3f},
      {"heartbeat", heartbeat, 0.6f},
      {"hide", [](std::uint64_t s) { return rustle(s, 0.8f); }, 0.8f},
      {"page", page, 0.5f},
      {"creak", [](std::uint64_t s) { return creak(s, 1.2f); }, 1.2f},
      {"door", door, 1.5f},
      {"door_open", [](std::uint64_t s) { return creak(s, 1.0f); }, 1.0f},
      {"door_close", door_close, 0.6f},
      {"engine_loop", engine_loop, 2.0f},
      {"skid", skid, 1.5f},
      {"mount", clank, 0.4f},
      {"unmount", ratchet, 0.45f},
      {"error", error_buzz, 0.45f},
      {"buy", coins, 0.6f},
      {"spray", spray, 0.9f},
  };
  const std::pair<const char*, Surface> surfaces[] = {
      {"grass", Surface::Grass}, {"wood", Surface::Wood}, {"gravel", Surface::Gravel}};
  for (auto& [name, surface] : surfaces)
    for (const std::string& clip : step_clip_names(name))
      rows.push_back({clip, [surface = surface](std::uint64_t s) { return footstep(surface, s); }, 0.3f});
  return rows;
}

// Each clip its own seed, from the game's seed and the clip's name.
std::uint64_t seed_of(const std::string& name) {
  return kSoundSeed ^ engine::content::fnv1a64(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
}

engine::content::ContentKey key_of(const std::string& name) { return {"clip", name, seed_of(name), kSoundVersion}; }

ClipRef clip(const std::string& name) { return generated_clip(name); }

engine::Vec3 vec3(const nlohmann::json& j, engine::Vec3 fallback) {
  if (!j.is_array() || j.size() != 3) return fallback;
  for (auto& v : j)
    if (!v.is_number()) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The level's sound zones (its top-level "sound_zones"): rooms that ring (reverb) and ground that is not grass.
void build_sound_zones(scenes::SceneContext& ctx) {
  std::ifstream f(ctx.content_path);
  nlohmann::json level = nlohmann::json::parse(f, nullptr, false);
  if (level.is_discarded()) return;  // the builder has already reported an unreadable level
  const nlohmann::json* zones = nullptr;
  if (auto z = level.find("sound_zones"); z != level.end() && z->is_array()) zones = &*z;
  if (!zones) {
    ctx.world.log().warning(logcat::scenes,
                            "Match level has no sound_zones: every floor sounds like grass, no room rings");
    return;
  }
  engine::GameObject& root = ctx.world.create_object("Sound Zones");
  int n = 0;
  for (const nlohmann::json& z : *zones) {
    std::string name = z.value("name", "Sound Zone (" + std::to_string(n) + ")");
    ++n;
    engine::Vec3 size = vec3(z.value("size", nlohmann::json()), {0, 0, 0});
    if (!z.is_object() || size.x <= 0 || size.y <= 0 || size.z <= 0) {
      ctx.world.log().error(logcat::scenes, "Sound zone '" + name + "' has no size; left out");
      continue;
    }
    engine::GameObject& o = ctx.world.create_object(name, &root);
    o.transform().set_position(vec3(z.value("position", nlohmann::json()), {0, 0, 0}));
    if (auto r = z.find("reverb"); r != z.end() && r->is_string()) {
      auto& rz = o.add_component<engine::audio::ReverbZone>();
      rz.size = size;
      rz.preset = r->get<std::string>();
    }
    if (auto s = z.find("surface"); s != z.end() && s->is_string()) {
      auto& sz = o.add_component<SurfaceZone>();
      sz.size = size;
      sz.surface = s->get<std::string>();
    }
  }
}

void build_match_sounds(scenes::SceneContext& ctx) {
  engine::World& w = ctx.world;
  build_sound_zones(ctx);
  engine::GameObject& o = w.create_object("Night Sounds");
  auto& night = o.add_component<NightAmbience>();
  night.wind = clip("wind");
  night.crickets = clip("crickets");
  night.owl = clip("owl");
  night.page = clip("page");
  night.seed = kSoundSeed;
  auto& steps = o.add_component<SurfaceFootsteps>();
  for (const char* surface : {"grass", "wood", "gravel"})
    for (const std::string& name : step_clip_names(surface)) steps.sets[surface].push_back(clip(name));
  engine::GameObject& heart = w.create_object("Heartbeat", &o);
  heart.add_component<Heartbeat>().beat = clip("heartbeat");
}

}  // namespace

std::vector<std::string> step_clip_names(const std::string& surface) {
  std::string stem = surface == "grass" ? "footstep" : "step_" + surface;
  return {stem + "1", stem + "2", stem + "3", stem + "4"};
}

ClipRef generated_clip(const std::string& name) {
  for (const Row& r : sound_table())
    if (r.name == name) return make_clip(name, r.length_s);
  return make_clip(name, 1.0f);
}

std::vector<std::string> generated_clip_names() {
  std::vector<std::string> out;
  for (const Row& r : sound_table()) out.push_back(r.name);
  return out;
}

void register_game_sounds(engine::World& world) {
  open_content_cache(world);
  auto& bank = world.shared<engine::audio::ClipBank>();
  for (Row& r : sound_table()) {
    std::uint64_t seed = seed_of(r.name);
    bank.add(r.name, key_of(r.name), [make = r.make, seed] { return make(seed); });
  }
  world.shared<engine::ui::ButtonFeedback>().click = make_clip("click", 0.06f);
}

void add_generated_sounds(engine::content::ContentCatalog& catalog) {
  for (Row& r : sound_table()) {
    std::uint64_t seed = seed_of(r.name);
    catalog.add(key_of(r.name), [make = r.make, seed] { return engine::audio::encode_pcm(make(seed)); });
  }
}

void add_sounds_to_scenes(engine::World& world) {
  scenes::add_scene_extension(world, scene_index::kMatch, build_match_sounds);
}

}  // namespace hw::game::sound
