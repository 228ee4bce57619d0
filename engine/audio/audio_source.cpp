#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::audio {

Voice AudioSource::make_voice(const ClipRef& c, float vol) const {
  Voice v;
  v.source = game_object().id();
  v.object_name = game_object().name();
  v.clip = c;
  v.position = transform().position();
  v.volume = mute ? 0.0f : vol;
  v.pitch = pitch;
  v.loop = loop;
  v.spatial_blend = spatial_blend;
  if (output_mixer) v.mixer = output_mixer->name();
  v.group = output_group;
  v.mix_gain = AudioSystem::of(world()).mix_gain(output_mixer.get(), output_group);
  return v;
}

void AudioSource::play() {
  if (!is_active_and_enabled()) {
    world().log().warning(logcat::audio, "AudioSource on " + game_object().name() + " cannot play while inactive");
    return;
  }
  if (!clip) {
    world().log().warning(logcat::audio, "AudioSource on " + game_object().name() + " has no clip to play");
    return;
  }
  AudioSystem& sys = AudioSystem::of(world());
  if (playing_) sys.backend().stop(game_object().id());
  playing_ = true;
  paused_ = false;
  time_s_ = 0;
  sys.backend().play(make_voice(clip, volume), world().time().time());
}

void AudioSource::stop() {
  if (!playing_) return;
  playing_ = false;
  paused_ = false;
  time_s_ = 0;
  AudioSystem::of(world()).backend().stop(game_object().id());
}

void AudioSource::pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  AudioSystem::of(world()).backend().pause(game_object().id(), true);
}

void AudioSource::unpause() {
  if (!paused_) return;
  paused_ = false;
  AudioSystem::of(world()).backend().pause(game_object().id(), false);
}

void AudioSource::play_one_shot(const ClipRef& c, float volume_scale) {
  if (!c) {
    world().log().warning(logcat::audio, "AudioSource on " + game_object().name() + ": one-shot without a clip");
    return;
  }
  if (!is_active_and_enabled()) return;
  Voice v = make_voice(c, volume * volume_scale);
  v.loop = false;
  v.one_shot = true;
  AudioSystem::of(world()).backend().play(v, world().time().time());
}

void AudioSource::play_clip_at_point(World& world, const ClipRef& clip, const Vec3& position, float volume) {
  if (!clip) {
    world.log().warning(logcat::audio, "play_clip_at_point without a clip");
    return;
  }
  GameObject& o = world.create_object("One shot audio");
  o.transform().set_position(position);
  AudioSource* src = nullptr;
  world.build([&] {
    src = &o.add_component<AudioSource>();
    src->clip = clip;
    src->volume = volume;
    src->spatial_blend = 1.0f;
    src->play_on_awake = false;
  });
  Voice v = src->make_voice(clip, volume);
  v.source = 0;
  v.at_point = true;
  AudioSystem::of(world).backend().play(v, world.time().time());
  world.destroy(o, std::max(clip->length_s, 0.0f) + 0.01f);
}

void AudioSource::on_enabled() {
  AudioSystem::of(world()).enlist(*this);
  if (play_on_awake && clip && !playing_) play();
}

void AudioSource::on_disabled() {
  if (auto* sys = world().system<AudioSystem>()) sys->delist(*this);
  if (playing_) stop();
}

void AudioSource::update() {
  if (!playing_ || paused_ || !clip) return;
  time_s_ += world().time().delta_time() * std::max(pitch, 0.0f);
  if (loop) {
    if (clip->length_s > 0)
      while (time_s_ >= clip->length_s) time_s_ -= clip->length_s;
  } else if (time_s_ >= clip->length_s) {
    stop();
  }
}

void AudioListener::on_enabled() { AudioSystem::of(world()).enlist(*this); }

void AudioListener::on_disabled() {
  if (auto* sys = world().system<AudioSystem>()) sys->delist(*this);
}

}  // namespace hw::engine::audio
