#include "frontend/openal_voice.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/core/log_categories.hpp"
#include "engine/voice/voice_codec.hpp"

namespace hw::frontend {

using engine::voice::kFrameSamples;
using engine::voice::kSampleRate;
using engine::voice::VoicePlacement;

OpenAlMicrophone::~OpenAlMicrophone() { stop(); }

bool OpenAlMicrophone::start(double) {
  if (device_) return true;
  // Room for a quarter second: read every frame, it never fills.
  ALCdevice* d = alcCaptureOpenDevice(nullptr, kSampleRate, AL_FORMAT_MONO16, kSampleRate / 4);
  if (!d) {
    if (!warned_) log_->warning(logcat::audio, "voice: no capture device; the microphone stays silent");
    warned_ = true;
    return false;
  }
  alcCaptureStart(d);
  device_ = d;
  return true;
}

void OpenAlMicrophone::stop() {
  if (!device_) return;
  auto* d = static_cast<ALCdevice*>(device_);
  alcCaptureStop(d);
  alcCaptureCloseDevice(d);
  device_ = nullptr;
}

std::size_t OpenAlMicrophone::read(double, std::vector<std::int16_t>& out) {
  if (!device_) return 0;
  auto* d = static_cast<ALCdevice*>(device_);
  ALCint n = 0;
  alcGetIntegerv(d, ALC_CAPTURE_SAMPLES, 1, &n);
  if (n <= 0) return 0;
  std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(n));
  alcCaptureSamples(d, out.data() + at, n);
  return static_cast<std::size_t>(n);
}

double OpenAlMicrophone::next_sample_time_s(double now_s) const {
  if (!device_) return now_s;
  ALCint n = 0;
  alcGetIntegerv(static_cast<ALCdevice*>(device_), ALC_CAPTURE_SAMPLES, 1, &n);
  available_ = std::max(0, n);
  return now_s - double(available_) / kSampleRate;
}

OpenAlVoiceOutput::~OpenAlVoiceOutput() {
  if (!alcGetCurrentContext()) return;
  for (auto& [actor, s] : streams_) {
    alSourceStop(s.source);
    reclaim(s);
    alSourcei(s.source, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
    if (!s.free_buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(s.free_buffers.size()), s.free_buffers.data());
  }
}

OpenAlVoiceOutput::Stream* OpenAlVoiceOutput::stream(int actor) {
  if (!alcGetCurrentContext()) return nullptr;
  auto it = streams_.find(actor);
  if (it != streams_.end()) return &it->second;
  Stream s;
  alGetError();
  alGenSources(1, &s.source);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  return &streams_.emplace(actor, s).first->second;
}

void OpenAlVoiceOutput::reclaim(Stream& s) {
  ALint done = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &done);
  while (done-- > 0) {
    ALuint b = 0;
    alSourceUnqueueBuffers(s.source, 1, &b);
    s.free_buffers.push_back(b);
    --s.queued;
  }
  s.queued = std::max(0, s.queued);
}

void OpenAlVoiceOutput::place(int actor, const VoicePlacement& where) {
  Stream* s = stream(actor);
  if (!s) return;
  alSourcef(s->source, AL_GAIN, std::clamp(where.volume, 0.0f, 2.0f));
  if (where.spatial) {
    alSourcei(s->source, AL_SOURCE_RELATIVE, AL_FALSE);
    // The engine is left-handed, OpenAL right-handed: mirror Z.
    alSource3f(s->source, AL_POSITION, where.position.x, where.position.y, -where.position.z);
    alSourcef(s->source, AL_REFERENCE_DISTANCE, where.min_distance);
    alSourcef(s->source, AL_MAX_DISTANCE, where.max_distance);
    alSourcef(s->source, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    alSourcei(s->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s->source, AL_POSITION, 0, 0, 0);
  }
}

void OpenAlVoiceOutput::play(int actor, std::span<const std::int16_t> frame, const VoicePlacement& where) {
  Stream* s = stream(actor);
  if (!s) return;
  place(actor, where);
  reclaim(*s);
  if (s->queued >= 10) return;  // 200 ms behind: this frame goes, the queue catches up
  ALuint b = 0;
  if (!s->free_buffers.empty()) {
    b = s->free_buffers.back();
    s->free_buffers.pop_back();
  } else {
    alGenBuffers(1, &b);
  }
  alBufferData(b, AL_FORMAT_MONO16, frame.data(), static_cast<ALsizei>(frame.size() * sizeof(std::int16_t)),
               kSampleRate);
  alSourceQueueBuffers(s->source, 1, &b);
  ++s->queued;
  ALint state = 0;
  alGetSourcei(s->source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && s->queued >= 2) alSourcePlay(s->source);
}

OpenAlVoiceOutput::State OpenAlVoiceOutput::state(int actor) {
  State st;
  auto it = streams_.find(actor);
  if (it == streams_.end() || !alcGetCurrentContext()) return st;
  Stream& s = it->second;
  reclaim(s);
  st.exists = true;
  ALint v = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &v);
  st.playing = v == AL_PLAYING;
  alGetSourcei(s.source, AL_SOURCE_RELATIVE, &v);
  st.relative = v == AL_TRUE;
  st.queued = s.queued;
  alGetSourcef(s.source, AL_GAIN, &st.gain);
  alGetSource3f(s.source, AL_POSITION, &st.position.x, &st.position.y, &st.position.z);
  return st;
}

void OpenAlVoiceOutput::stop(int actor) {
  auto it = streams_.find(actor);
  if (it == streams_.end() || !alcGetCurrentContext()) return;
  Stream& s = it->second;
  alSourceStop(s.source);
  reclaim(s);
}

}  // namespace hw::frontend
