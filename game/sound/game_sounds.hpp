#pragma once
// The game's sounds by clip name: which recipe makes each clip the scenes, templates and
// level files name ("growl", "footstep1", "engine_loop", ...), with its seed, and the match
// scene's sound objects (ambience, heartbeat, footsteps by surface, the house's reverb).
//
// register_game_sounds() runs once per world before the first scene; afterwards any
// AudioClip whose name is in the bank plays the generated samples.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/content_cache.hpp"

namespace hw::engine {
class World;
}

namespace hw::game::sound {

// Seeds every generated clip; the version names the generators' current output (bump it
// whenever a recipe changes, so caches made by an older build are not used).
inline constexpr std::uint64_t kSoundSeed = 0x48574f4f44ull;
inline constexpr std::uint32_t kSoundVersion = 2;

// The clip names of the footsteps on each surface ("grass" are the avatar template's own).
std::vector<std::string> step_clip_names(const std::string& surface);
// Every clip name the game makes.
std::vector<std::string> generated_clip_names();
// A clip of the game's by name, with the length its recipe makes (1 s for unknown names).
engine::audio::ClipRef generated_clip(const std::string& name);

// Fills the world's clip bank and sets the buttons' click; opens the world's content cache
// beside its preferences (game/content/generated_content.hpp).
void register_game_sounds(engine::World& world);
// Every generated clip, for warming the cache or timing the generation.
void add_generated_sounds(engine::content::ContentCatalog& catalog);
// The match's sound objects, added to its scene builds (reads the level file's top-level "sound_zones": [{name,
// position, size, surface?, reverb?}]).
void add_sounds_to_scenes(engine::World& world);

}  // namespace hw::game::sound
