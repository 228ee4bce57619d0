#pragma once
// The match's sound: the night around the players, the ground under their feet, and the
// heart that races while the monster hunts them.
//
//   SurfaceZone       a box of ground that is not grass (the house's boards, the gravel road)
//   SurfaceFootsteps  gives every avatar's stepsound the clips of the ground it stands on
//   Heartbeat         silent while calm; beats from start_bpm once a monster hunts this
//                     player (its target is the avatar the listener is on) or hunts nearby,
//                     faster the longer the chase lasts (up to max_bpm), and slows back to
//                     silence after it ends
//   NightAmbience     wind and crickets (looping, flat), an owl now and then somewhere off in
//                     the trees, and the rustle of a page this player picks up
//
// All of them sit on objects the match scene makes (sound_scenes.cpp); settings are data.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace hw::game::sound {

class SurfaceZone : public engine::Component {
 public:
  engine::Vec3 size{1, 1, 1};  // m, centred on the object, along the world axes
  std::string surface = "wood";

  bool contains(const engine::Vec3& world_point) const;
  // The surface at a point: the first zone holding it, else "grass".
  static std::string surface_at(engine::World& world, const engine::Vec3& point);
};

class SurfaceFootsteps : public engine::Component {
 public:
  // Step clips by surface; an avatar on a surface without a set keeps the template's clips.
  std::map<std::string, std::vector<engine::audio::ClipRef>> sets;
  float check_every_s = 0.2f;  // the ground is looked at this often, not every frame

 protected:
  void update() override;

 private:
  float until_check_s_ = 0;
};

class Heartbeat : public engine::Component {
 public:
  engine::audio::ClipRef beat;
  float start_bpm = 72;        // the first beats of a chase
  float max_bpm = 150;         // a long chase
  float rise_bpm_per_s = 10;   // while chased
  float fall_bpm_per_s = 8;    // after; silent again once below start_bpm
  float hear_distance_m = 45;  // someone else's chase farther from the listener does not count
  float volume = 0.9f;
  float check_every_s = 0.1f;  // how often the monsters are looked at

  float bpm() const { return bpm_; }
  bool chased() const { return chased_; }

 protected:
  void on_first_active() override;
  void update() override;

 private:
  bool someone_hunts_me() const;
  engine::Ref<engine::audio::AudioSource> source_;
  float bpm_ = 0;
  float until_beat_s_ = 0;
  float until_check_s_ = 0;
  bool chased_ = false;
};

class NightAmbience : public engine::Component {
 public:
  engine::audio::ClipRef wind, crickets, owl, page;
  float wind_volume = 0.55f, crickets_volume = 0.3f;
  float owl_every_min_s = 14, owl_every_max_s = 32;
  float owl_distance_m = 15;  // from the listener, up in the trees
  std::uint64_t seed = 1;

  int owls_called() const { return owls_; }

 protected:
  void on_first_active() override;
  void update() override;

 private:
  float next_owl_in();
  std::uint64_t rng_state_ = 0;
  float owl_in_s_ = 0;
  int owls_ = 0;
  int pages_seen_ = 0;
};

}  // namespace hw::game::sound
