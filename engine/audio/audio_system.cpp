#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/reverb_zone.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::audio {

AudioSystem::AudioSystem(World& world) : world_(&world), backend_(std::make_unique<RecordingBackend>()) {}

AudioSystem::~AudioSystem() {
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
  // Clips the game makes by code: the world's bank, through its content cache.
  backend_->set_clip_source([world = world_](const std::string& name) {
    return world->shared<ClipBank>().pcm(name, world->shared<content::ContentCache>());
  });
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

namespace {

template <class T>
void add_once(std::vector<Ref<T>>& list, T& c) {
  for (const Ref<T>& r : list)
    if (r.get() == &c) return;
  list.push_back(c.template ref<T>());
}

// Gone ones go too: a component destroyed while enabled may not have said so.
template <class T>
void remove(std::vector<Ref<T>>& list, const T* c) {
  std::erase_if(list, [c](const Ref<T>& r) {
    const T* p = r.get();
    return !p || p == c;
  });
}

}  // namespace

void AudioSystem::enlist(AudioSource& s) { add_once(sources_, s); }
void AudioSystem::delist(AudioSource& s) { remove(sources_, &s); }
void AudioSystem::enlist(AudioListener& l) { add_once(listeners_, l); }
void AudioSystem::delist(AudioListener& l) { remove(listeners_, &l); }
void AudioSystem::enlist(ReverbZone& z) { add_once(zones_, z); }
void AudioSystem::delist(ReverbZone& z) { remove(zones_, &z); }

void AudioSystem::refresh_sources() {
  for (const Ref<AudioSource>& r : sources_)
    if (AudioSource* s = r.get(); s && s->is_playing() && s->is_active_and_enabled())
      backend_->update_source(s->make_voice(s->clip, s->volume));
}

void AudioSystem::play_flat(const ClipRef& clip, float volume) {
  if (!clip) return;
  Voice v;
  v.object_name = "Interface";
  v.clip = clip;
  v.volume = volume;
  v.at_point = true;
  v.one_shot = true;
  v.mix_gain = mix_gain(nullptr, {});
  backend_->play(v, world_->time().time());
}

std::vector<std::string> AudioSystem::playing_sources() const {
  std::vector<std::string> out;
  for (const Ref<AudioSource>& r : sources_)
    if (AudioSource* s = r.get(); s && s->is_playing() && s->is_active_and_enabled() && s->clip)
      out.push_back(s->clip->name + (s->loop ? " loop" : ""));
  return out;
}

void AudioSystem::frame_late(World&) {
  std::string environment;
  AudioListener* l = nullptr;
  for (const Ref<AudioListener>& r : listeners_)
    if (AudioListener* c = r.get(); c && c->is_active_and_enabled()) {
      l = c;
      break;
    }
  if (l) {
    backend_->set_listener(l->transform().position(), l->transform().rotation());
    for (const Ref<ReverbZone>& r : zones_)
      if (ReverbZone* z = r.get(); z && z->is_active_and_enabled() && z->contains(l->transform().position())) {
        environment = z->preset;
        break;
      }
  }
  if (environment != environment_) {
    environment_ = environment;
    backend_->set_environment(environment_);
  }
  for (const Ref<AudioSource>& r : sources_)
    if (AudioSource* s = r.get(); s && s->is_playing() && s->is_active_and_enabled())
      backend_->update_source(s->make_voice(s->clip, s->volume));
}

}  // namespace hw::engine::audio
