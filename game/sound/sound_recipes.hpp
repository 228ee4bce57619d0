#pragma once
// The game's sounds, made by code. Each recipe is a pure function of its seed (the same
// seed gives the same samples, sample for sample); game_sounds.cpp names them, seeds them
// and hands them to the world's clip bank.
//
// Loops (wind, crickets, drone, engine, skid) end where they begin, so a looping source
// has no seam.
#include <cstdint>

#include "engine/audio/pcm_clip.hpp"

namespace hw::game::sound {

using engine::audio::PcmClip;

enum class Surface { Grass, Wood, Gravel };

// ---- the night ----
PcmClip wind(std::uint64_t seed);      // 12 s loop: a low roar with gusts that swell and fade
PcmClip crickets(std::uint64_t seed);  // 6 s loop: a few crickets at different distances
PcmClip owl(std::uint64_t seed);       // a distant "hoo, hoo-hoooo"
PcmClip crow(std::uint64_t seed);      // a harsh caw

// ---- players and the monster ----
PcmClip footstep(Surface surface, std::uint64_t seed);  // 0.3 s; each seed a different step
PcmClip monster_step(std::uint64_t seed);               // a heavy, dragging footfall
PcmClip growl(std::uint64_t seed);                      // 1.6 s, low and rough, 60-110 Hz voice
PcmClip heartbeat(std::uint64_t seed);                  // one "lub-dub", 0.6 s
PcmClip rustle(std::uint64_t seed, float seconds);      // cloth (hiding in a wardrobe)
PcmClip page(std::uint64_t seed);                       // paper picked up

// ---- the house ----
PcmClip creak(std::uint64_t seed, float seconds);  // a floorboard or hinge under strain
PcmClip door(std::uint64_t seed);                  // a slow creaking swing that ends in a thud
PcmClip door_close(std::uint64_t seed);            // thud and latch

// ---- interface and menu ----
PcmClip click(std::uint64_t seed);
PcmClip start_boom(std::uint64_t seed);  // the menu's start button: a deep hit that rings out
PcmClip menu_drone(std::uint64_t seed);  // 24 s loop: a slow, dark drone

// ---- workshop ----
PcmClip engine_loop(std::uint64_t seed);  // 2 s loop of an idling four-cylinder
PcmClip skid(std::uint64_t seed);         // 1.5 s loop of a tyre squeal
PcmClip clank(std::uint64_t seed);        // a part bolted on
PcmClip ratchet(std::uint64_t seed);      // a part taken off
PcmClip error_buzz(std::uint64_t seed);
PcmClip coins(std::uint64_t seed);
PcmClip spray(std::uint64_t seed);

}  // namespace hw::game::sound
