#include "frontend/openal_audio.hpp"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>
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

// The rooms the levels use, by preset name.
const EFXEAXREVERBPROPERTIES* reverb_preset(const std::string& name) {
  static const EFXEAXREVERBPROPERTIES kRoom = EFX_REVERB_PRESET_WOODEN_MEDIUMROOM;
  static const EFXEAXREVERBPROPERTIES kSmall = EFX_REVERB_PRESET_WOODEN_SMALLROOM;
  static const EFXEAXREVERBPROPERTIES kHall = EFX_REVERB_PRESET_HALLWAY;
  if (name == "room") return &kRoom;
  if (name == "small_room") return &kSmall;
  if (name == "hall") return &kHall;
  return nullptr;
}

// Loads a preset into a reverb effect: the EAX form where the device has it, else the
// standard reverb's subset of the same values.
void load_reverb(unsigned effect, const EFXEAXREVERBPROPERTIES& r) {
  alGetError();
  alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  if (alGetError() == AL_NO_ERROR) {
    alEffectf(effect, AL_EAXREVERB_DENSITY, r.flDensity);
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
    alEffectf(effect, AL_EAXREVERB_GAIN, r.flGain);
    alEffectf(effect, AL_EAXREVERB_GAINHF, r.flGainHF);
    alEffectf(effect, AL_EAXREVERB_GAINLF, r.flGainLF);
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
    alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
    alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
    alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
    alEffectf(effect, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
    alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
    alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
    alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
    alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
    alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
    alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    return;
  }
  alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
  alEffectf(effect, AL_REVERB_DENSITY, r.flDensity);
  alEffectf(effect, AL_REVERB_DIFFUSION, r.flDiffusion);
  alEffectf(effect, AL_REVERB_GAIN, r.flGain);
  alEffectf(effect, AL_REVERB_GAINHF, r.flGainHF);
  alEffectf(effect, AL_REVERB_DECAY_TIME, r.flDecayTime);
  alEffectf(effect, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
  alEffectf(effect, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
  alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
  alEffectf(effect, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
  alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
  alEffectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
  alEffectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
  alEffecti(effect, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
}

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
  if (alcIsExtensionPresent(dev, "ALC_EXT_EFX")) {
    alGetError();
    alGenAuxiliaryEffectSlots(1, &slot_);
    alGenEffects(1, &effect_);
    if (alGetError() != AL_NO_ERROR) {
      if (slot_) alDeleteAuxiliaryEffectSlots(1, &slot_);
      if (effect_) alDeleteEffects(1, &effect_);
      slot_ = effect_ = 0;
    }
  }
  if (!slot_) log_->info(logcat::audio, "The sound device has no effects; rooms play without reverb");
}

OpenAlAudio::~OpenAlAudio() {
  if (!context_) return;
  for (auto& [id, p] : sources_) alDeleteSources(1, &p.source);
  for (auto& p : one_shots_) alDeleteSources(1, &p.source);
  for (auto& [name, b] : buffers_)
    if (b) alDeleteBuffers(1, &b);
  if (slot_) alDeleteAuxiliaryEffectSlots(1, &slot_);
  if (effect_) alDeleteEffects(1, &effect_);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlAudio::buffer_for(const std::string& clip) {
  auto it = buffers_.find(clip);
  if (it != buffers_.end()) return it->second;
  unsigned buffer = 0;
  if (clip_source_)
    if (engine::audio::PcmRef pcm = clip_source_(clip); pcm && !pcm->samples.empty()) {
      alGenBuffers(1, &buffer);
      alBufferData(buffer, AL_FORMAT_MONO16, pcm->samples.data(), static_cast<ALsizei>(pcm->samples.size() * 2),
                   pcm->sample_rate);
      buffers_[clip] = buffer;
      return buffer;
    }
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
  if (!p.source) {
    alGenSources(1, &p.source);
    connect_send(p.source);
  }
  alSourcei(p.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(p.source, AL_LOOPING, v.loop && !v.one_shot ? AL_TRUE : AL_FALSE);
  apply(p);
  alSourcePlay(p.source);
  ++started_[v.clip->name];
  if (v.one_shot || v.at_point) one_shots_.push_back(p);
  else sources_[v.source] = p;
}

// Reaches voices in sources_ only; one-shots play to their end.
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
  // Playing a paused AL source continues from where it stopped.
  if (paused) alSourcePause(it->second.source);
  else alSourcePlay(it->second.source);
}

void OpenAlAudio::update_source(const Voice& v) {
  if (!context_) return;
  auto it = sources_.find(v.source);
  if (it == sources_.end()) return;
  // Stored as well as applied, so that a later mixer change starts from the new volume and mixer
  // name.
  it->second.voice = v;
  apply(it->second);
}

void OpenAlAudio::set_listener(const Vec3& position, const Quat& rotation) {
  if (!context_) return;
  alListener3f(AL_POSITION, position.x, position.y, -position.z);
  Vec3 f = rotation * vec::forward, u = rotation * vec::up;
  // OpenAL wants forward, then up. Both get the same Z mirror as positions; otherwise left and
  // right would swap.
  float orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudio::connect_send(unsigned source) {
  if (slot_) alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot_), 0, AL_FILTER_NULL);
}

void OpenAlAudio::set_environment(const std::string& preset) {
  if (!context_ || preset == environment_) return;
  const EFXEAXREVERBPROPERTIES* r = reverb_preset(preset);
  if (!preset.empty() && !r)
    log_->warning(logcat::audio, "No reverb preset named \"" + preset + "\"; the room plays dry");
  environment_ = r ? preset : std::string();
  if (!slot_) return;
  if (r) {
    load_reverb(effect_, *r);
    alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
  } else {
    alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
  }
}

std::vector<std::string> OpenAlAudio::now_playing() const {
  std::vector<std::string> out;
  if (!context_) return out;
  auto add = [&](const Playing& p) {
    ALint state = 0;
    alGetSourcei(p.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING && p.voice.clip) out.push_back(p.voice.clip->name);
  };
  for (auto& [id, p] : sources_) add(p);
  for (auto& p : one_shots_) add(p);
  return out;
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
    // Checked by state and not by clip length, as pitch changes how long a voice lasts.
    if (state == AL_STOPPED) {
      alDeleteSources(1, &it->source);
      it = one_shots_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace hw::frontend
