#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::audio {

// ---- mixer ----

bool AudioMixer::set_float(std::string_view param, float value) {
  auto it = params_.find(param);
  if (it == params_.end()) return false;
  it->second = value;
  if (system_) {
    system_->backend().set_mixer_parameter(name_, it->first, value);
    system_->refresh_sources();
  }
  return true;
}

void AudioMixer::bind(std::string_view param, std::string group) {
  if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) groups_.push_back(group);
  bindings_[std::string(param)] = std::move(group);
  if (system_) system_->refresh_sources();
}

float AudioMixer::gain(std::string_view group) const {
  const std::string master = groups_.empty() ? std::string() : groups_.front();
  bool known = !group.empty() && std::find(groups_.begin(), groups_.end(), group) != groups_.end();
  std::string_view own = known ? group : std::string_view(master);
  float g = 1.0f;
  for (const auto& [param, db] : params_) {
    auto b = bindings_.find(param);
    std::string_view bound = b == bindings_.end() ? std::string_view(master) : std::string_view(b->second);
    if (bound == own || bound == master) g *= decibels_to_gain(db);
  }
  return g;
}

float decibels_to_gain(float db) {
  if (std::isnan(db) || db <= -80.0f) return 0.0f;
  return std::min(1.0f, std::pow(10.0f, db / 20.0f));
}

bool AudioMixer::get_float(std::string_view param, float& out) const {
  auto it = params_.find(param);
  if (it == params_.end()) return false;
  out = it->second;
  return true;
}

float AudioMixer::value(std::string_view param) const {
  float v = 0;
  get_float(param, v);
  return v;
}

// ---- system ----

AudioSystem::AudioSystem(World& world) : world_(&world), backend_(std::make_unique<RecordingBackend>()) {}

AudioSystem::~AudioSystem() {
  // Mixers are shared and may outlive the system; clearing the raw pointer keeps a later
  // set_float() from reaching a destroyed system.
  for (auto& w : mixers_)
    if (auto m = w.lock()) m->system_ = nullptr;
}

AudioSystem& AudioSystem::of(World& world) {
  if (auto* s = world.system<AudioSystem>()) return *s;
  return world.add_system<AudioSystem>(world);
}

void AudioSystem::set_backend(std::unique_ptr<AudioBackend> b) {
  if (!b) return;
  backend_ = std::move(b);
  // The new back end has seen none of the values set so far. Sources already playing are not
  // started again on it.
  for (auto& w : mixers_)
    if (auto m = w.lock())
      for (auto& [k, v] : m->params_) backend_->set_mixer_parameter(m->name_, k, v);
}

MixerRef AudioSystem::create_mixer(std::string name, std::vector<std::string> groups,
                                   std::map<std::string, float> exposed) {
  auto m = std::make_shared<AudioMixer>(std::move(name), std::move(groups), std::move(exposed));
  m->system_ = this;
  for (auto& [k, v] : m->params_) backend_->set_mixer_parameter(m->name_, k, v);
  std::erase_if(mixers_, [](const std::weak_ptr<AudioMixer>& w) { return w.expired(); });
  mixers_.push_back(m);
  return m;
}

float AudioSystem::mix_gain(const AudioMixer* mixer, std::string_view group) const {
  if (mixer) return mixer->gain(group);
  if (auto d = default_mixer_.lock()) return d->gain({});
  return 1.0f;
}

void AudioSystem::refresh_sources() {
  for (AudioSource* s : world_->find_objects_of_type<AudioSource>())
    if (s->is_playing() && s->is_active_and_enabled()) backend_->update_source(s->make_voice(s->clip, s->volume));
}

void AudioSystem::frame_late(World& world) {
  if (auto* l = world.find_object_of_type<AudioListener>())
    backend_->set_listener(l->transform().position(), l->transform().rotation());
  // A paused source still counts as playing, so its position keeps being sent.
  for (AudioSource* s : world.find_objects_of_type<AudioSource>())
    if (s->is_playing() && s->is_active_and_enabled()) backend_->update_source(s->make_voice(s->clip, s->volume));
}

// ---- source ----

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
  // paused_ is set only while playing_ is, and play() and stop() clear it, so one test is enough.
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
  if (play_on_awake && clip && !playing_) play();
}

void AudioSource::on_disabled() {
  if (playing_) stop();
}

void AudioSource::update() {
  if (!playing_ || paused_ || !clip) return;
  // Pitch scales the clock: at pitch 2 a 3 s clip ends after 1.5 s. A negative pitch counts as 0,
  // so the clock stands still.
  time_s_ += world().time().delta_time() * std::max(pitch, 0.0f);
  if (loop) {
    // Subtracting keeps the overshoot: 2.1 s into a 2 s clip becomes 0.1 s. A zero length would
    // loop here for ever.
    if (clip->length_s > 0)
      while (time_s_ >= clip->length_s) time_s_ -= clip->length_s;
  } else if (time_s_ >= clip->length_s) {
    stop();
  }
}

}  // namespace hw::engine::audio
