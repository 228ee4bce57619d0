#include "frontend/openal_audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log_categories.hpp"

namespace hw::frontend {

using namespace hw::engine;
using engine::audio::Voice;

namespace {

// The engine is left-handed, OpenAL right-handed: mirror Z.
void al_vec(ALenum what, unsigned source, const Vec3& p) { alSource3f(source, what, p.x, p.y, -p.z); }

}  // namespace

OpenAlAudio::OpenAlAudio(std::string clip_dir, Logger& log) : clip_dir_(std::move(clip_dir)), log_(&log) {
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    log_->info(logcat::audio, "No sound device; running silent");
    return;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    log_->info(logcat::audio, "Sound device would not start; running silent");
    return;
  }
  device_ = dev;
  context_ = ctx;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

OpenAlAudio::~OpenAlAudio() {
  if (!context_) return;
  for (auto& [id, p] : sources_) alDeleteSources(1, &p.source);
  for (auto& p : one_shots_) alDeleteSources(1, &p.source);
  for (auto& [name, b] : buffers_)
    if (b) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlAudio::buffer_for(const std::string& clip) {
  auto it = buffers_.find(clip);
  if (it != buffers_.end()) return it->second;
  unsigned buffer = 0;
  bool plain =
      !clip.empty() && clip.find('/') == std::string::npos && clip.find('\\') == std::string::npos && clip != "..";
  std::string path = clip_dir_ + "/" + clip + ".wav";
  SDL_AudioSpec wav_format;
  Uint8* data = nullptr;
  Uint32 len = 0;
  if (plain && SDL_LoadWAV(path.c_str(), &wav_format, &data, &len)) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_S16SYS, 1,
                          wav_format.freq) >= 0) {
      std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
      std::copy(data, data + len, work.begin());
      cvt.buf = work.data();
      cvt.len = static_cast<int>(len);
      if (!cvt.needed || SDL_ConvertAudio(&cvt) == 0) {
        int out_len = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, work.data(), out_len, wav_format.freq);
      }
    }
    SDL_FreeWAV(data);
  }
  if (!buffer) log_->warning(logcat::audio, "Audio clip \"" + clip + "\" not found at " + path + "; it plays silent");
  buffers_[clip] = buffer;
  return buffer;
}

void OpenAlAudio::apply(Playing& p) {
  const Voice& v = p.voice;
  alSourcef(p.source, AL_GAIN, std::max(0.0f, v.volume) * std::clamp(v.mix_gain, 0.0f, 1.0f));
  alSourcef(p.source, AL_PITCH, std::clamp(v.pitch, 0.01f, 4.0f));
  if (v.spatial_blend > 0.0f) {
    alSourcei(p.source, AL_SOURCE_RELATIVE, AL_FALSE);
    al_vec(AL_POSITION, p.source, v.position);
    alSourcef(p.source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(p.source, AL_MAX_DISTANCE, 500.0f);
  } else {
    alSourcei(p.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(p.source, AL_POSITION, 0, 0, 0);
  }
}

void OpenAlAudio::play(const Voice& v, double) {
  if (!context_ || !v.clip) return;
  unsigned buffer = buffer_for(v.clip->name);
  if (!buffer) return;
  Playing p;
  p.voice = v;
  if (!v.one_shot && !v.at_point) {
    auto it = sources_.find(v.source);
    if (it != sources_.end()) {
      p.source = it->second.source;
      alSourceStop(p.source);
    }
  }
  if (!p.source) alGenSources(1, &p.source);
  alSourcei(p.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(p.source, AL_LOOPING, v.loop && !v.one_shot ? AL_TRUE : AL_FALSE);
  apply(p);
  alSourcePlay(p.source);
  if (v.one_shot || v.at_point) one_shots_.push_back(p);
  else sources_[v.source] = p;
}

void OpenAlAudio::stop(engine::audio::SourceId source) {
  if (!context_) return;
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  sources_.erase(it);
}

void OpenAlAudio::pause(engine::audio::SourceId source, bool paused) {
  if (!context_) return;
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  if (paused) alSourcePause(it->second.source);
  else alSourcePlay(it->second.source);
}

void OpenAlAudio::update_source(const Voice& v) {
  if (!context_) return;
  auto it = sources_.find(v.source);
  if (it == sources_.end()) return;
  it->second.voice = v;
  apply(it->second);
}

void OpenAlAudio::set_listener(const Vec3& position, const Quat& rotation) {
  if (!context_) return;
  alListener3f(AL_POSITION, position.x, position.y, -position.z);
  Vec3 f = rotation * vec::forward, u = rotation * vec::up;
  float orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

// Gains come with every voice: the engine's mixer works them out and re-sends the playing
// sources when a parameter moves, so nothing is left to do here.
void OpenAlAudio::set_mixer_parameter(const std::string&, const std::string&, float) {}

float OpenAlAudio::source_gain(engine::audio::SourceId source) const {
  auto it = sources_.find(source);
  if (!context_ || it == sources_.end()) return -1.0f;
  ALfloat g = -1.0f;
  alGetSourcef(it->second.source, AL_GAIN, &g);
  return g;
}

void OpenAlAudio::collect() {
  if (!context_) return;
  for (auto it = one_shots_.begin(); it != one_shots_.end();) {
    ALint state = 0;
    alGetSourcei(it->source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      alDeleteSources(1, &it->source);
      it = one_shots_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace hw::frontend
