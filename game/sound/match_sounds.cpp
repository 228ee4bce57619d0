#include "game/sound/match_sounds.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "game/avatar/anim_sync.hpp"
#include "game/match/monster.hpp"

namespace hw::game::sound {

using engine::Vec3;

// ---- surfaces -----------------------------------------------------------------------------

bool SurfaceZone::contains(const Vec3& p) const {
  Vec3 d = p - transform().position();
  return std::abs(d.x) <= size.x * 0.5f && std::abs(d.y) <= size.y * 0.5f && std::abs(d.z) <= size.z * 0.5f;
}

std::string SurfaceZone::surface_at(engine::World& world, const Vec3& point) {
  for (SurfaceZone* z : world.find_objects_of_type<SurfaceZone>())
    if (z->enabled() && z->contains(point)) return z->surface;
  return "grass";
}

void SurfaceFootsteps::update() {
  // Scanning the world is not free and a step lasts a third of a second: a few looks a
  // second are enough.
  until_check_s_ -= world().time().delta_time();
  if (until_check_s_ > 0) return;
  until_check_s_ = check_every_s;
  for (stepsound* s : world().find_objects_of_type<stepsound>()) {
    // Feet are a little below the avatar's origin on some bodies: test just above the sole.
    std::string surface = SurfaceZone::surface_at(world(), s->transform().position() + Vec3(0, 0.1f, 0));
    auto it = sets.find(surface);
    if (it == sets.end() || it->second.empty()) continue;
    bool same = s->clips.size() == it->second.size() &&
                std::equal(s->clips.begin(), s->clips.end(), it->second.begin(),
                           [](const auto& a, const auto& b) { return a && b && a->name == b->name; });
    if (!same) s->clips = it->second;
  }
}

// ---- heartbeat ----------------------------------------------------------------------------

void Heartbeat::on_first_active() {
  auto* src = game_object().get_component<engine::audio::AudioSource>();
  if (!src) {
    src = &game_object().add_component<engine::audio::AudioSource>();
    src->play_on_awake = false;
    src->spatial_blend = 0.0f;
  }
  source_ = src->ref<engine::audio::AudioSource>();
  if (!beat) world().log().error(logcat::game, "Heartbeat on '" + game_object().name() + "': no beat clip");
}

bool Heartbeat::someone_hunts_me() const {
  auto* listener = world().find_object_of_type<engine::audio::AudioListener>();
  for (monster* m : world().find_objects_of_type<monster>()) {
    // "chase" lasts a frame: the monster then hunts its victim down, and may kill.
    bool hunting = m->state == "chase" || m->state == "hunt" || m->state == "kill";
    if (!m->alive || m->dead_for_good() || !hunting) continue;
    if (!listener) return true;
    // Hunted myself (the ears are on my avatar), however far; or a hunt close by.
    for (const engine::Transform* t = &listener->transform(); t; t = t->parent())
      if (m->player.get() == &t->game_object()) return true;
    float d = glm::length(m->transform().position() - listener->transform().position());
    if (d <= hear_distance_m) return true;
  }
  return false;
}

void Heartbeat::update() {
  float dt = world().time().delta_time();
  until_check_s_ -= dt;
  if (until_check_s_ <= 0) {
    until_check_s_ = check_every_s;
    chased_ = someone_hunts_me();
  }
  if (chased_) bpm_ = std::min(max_bpm, std::max(bpm_, start_bpm) + rise_bpm_per_s * dt);
  else if (bpm_ > 0) bpm_ = bpm_ - fall_bpm_per_s * dt < start_bpm ? 0.0f : bpm_ - fall_bpm_per_s * dt;
  if (bpm_ <= 0) {
    until_beat_s_ = 0;  // the first beat of the next chase comes at once
    return;
  }
  until_beat_s_ -= dt;
  if (until_beat_s_ > 0) return;
  until_beat_s_ += 60.0f / bpm_;
  if (until_beat_s_ < 0) until_beat_s_ = 60.0f / bpm_;
  // Louder as it races: from 60% at the first beats to full at max_bpm.
  float rush = max_bpm > start_bpm ? std::clamp((bpm_ - start_bpm) / (max_bpm - start_bpm), 0.0f, 1.0f) : 1.0f;
  if (auto* s = source_.get(); s && beat) s->play_one_shot(beat, volume * (0.6f + 0.4f * rush));
}

// ---- the night ----------------------------------------------------------------------------

void NightAmbience::on_first_active() {
  rng_state_ = seed;
  owl_in_s_ = next_owl_in();
  auto loop = [&](const engine::audio::ClipRef& clip, float volume, const char* name) {
    if (!clip) return;
    engine::GameObject& o = world().create_object(name, &game_object());
    auto& s = o.add_component<engine::audio::AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.volume = volume;
    s.spatial_blend = 0.0f;
    s.play_on_awake = false;
    s.play();  // made mid-frame: its enable hook has run already, before the clip was set
  };
  loop(wind, wind_volume, "Wind");
  loop(crickets, crickets_volume, "Crickets");
}

float NightAmbience::next_owl_in() {
  engine::audio::synth::Rng rng(rng_state_);
  rng_state_ = rng.next();
  return rng.range(owl_every_min_s, owl_every_max_s);
}

void NightAmbience::update() {
  float dt = world().time().delta_time();
  if (auto* c = gameplayCanvas::instance(world())) {
    if (c->pagesFoundHere > pages_seen_ && page) engine::audio::AudioSystem::of(world()).play_flat(page, 0.9f);
    pages_seen_ = c->pagesFoundHere;
  }
  owl_in_s_ -= dt;
  if (owl_in_s_ > 0 || !owl) return;
  owl_in_s_ = next_owl_in();
  Vec3 ears{0, 0, 0};
  if (auto* l = world().find_object_of_type<engine::audio::AudioListener>()) ears = l->transform().position();
  engine::audio::synth::Rng rng(rng_state_ ^ 0x0f1u);
  float a = rng.range(0.0f, 2.0f * engine::audio::synth::kPi);
  Vec3 at = ears + Vec3(std::cos(a) * owl_distance_m, 8.0f, std::sin(a) * owl_distance_m);
  engine::audio::AudioSource::play_clip_at_point(world(), owl, at, 1.0f);
  ++owls_;
}

}  // namespace hw::game::sound
