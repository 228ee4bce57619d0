#pragma once
// Small building blocks for sound made by code: a seeded random source, filters,
// envelopes and the last steps that turn a float buffer into a clip. Everything here is
// deterministic: the same calls with the same seed give the same samples, which the content
// cache relies on.
//
// Buffers are float samples in [-1, 1] at one rate (kRate unless a recipe says otherwise).
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/pcm_clip.hpp"

namespace hw::engine::audio::synth {

inline constexpr int kRate = 22050;
inline constexpr float kPi = 3.14159265358979f;
using Buffer = std::vector<float>;

// splitmix64: tiny, fast, and the same sequence everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  float uniform() { return float(next() >> 40) / float(1u << 24); }  // [0, 1)
  float bipolar() { return uniform() * 2.0f - 1.0f; }                // [-1, 1)
  float range(float a, float b) { return a + (b - a) * uniform(); }

 private:
  std::uint64_t s_;
};

// Second-order filter (RBJ cookbook forms).
class Biquad {
 public:
  static Biquad lowpass(float hz, float q, int rate = kRate);
  static Biquad highpass(float hz, float q, int rate = kRate);
  static Biquad bandpass(float hz, float q, int rate = kRate);  // 0 dB peak gain
  float operator()(float x) {
    float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A state-variable band pass whose centre may move every sample without clicks (a
// biquad rebuilt mid-stream jumps). Stable below about a sixth of the rate.
class SweptBandpass {
 public:
  explicit SweptBandpass(float q, int rate = kRate) : damp_(1.0f / q), rate_(float(rate)) {}
  float operator()(float x, float hz) {
    float f = 2.0f * std::sin(kPi * std::min(hz, rate_ / 6.0f) / rate_);
    low_ += f * band_;
    float high = x - low_ - damp_ * band_;
    band_ += f * high;
    return band_ * damp_;  // about unit gain at the centre
  }

 private:
  float damp_, rate_;
  float low_ = 0, band_ = 0;
};

// One-pole low pass: a cheap smoother for noise and control signals.
class OnePole {
 public:
  OnePole(float hz, int rate = kRate) : a_(1.0f - std::exp(-2.0f * kPi * hz / float(rate))) {}
  float operator()(float x) { return z_ += a_ * (x - z_); }

 private:
  float a_;
  float z_ = 0;
};

// A smooth random control signal: values drawn `rate_hz` times a second, eased between.
class SlowRandom {
 public:
  SlowRandom(Rng& rng, float rate_hz, int rate = kRate) : rng_(&rng), step_(rate_hz / float(rate)) {
    a_ = rng.uniform();
    b_ = rng.uniform();
  }
  float operator()() {  // [0, 1)
    t_ += step_;
    if (t_ >= 1.0f) {
      t_ -= 1.0f;
      a_ = b_;
      b_ = rng_->uniform();
    }
    float e = 0.5f - 0.5f * std::cos(t_ * kPi);
    return a_ + (b_ - a_) * e;
  }

 private:
  Rng* rng_;
  float step_, t_ = 0, a_ = 0, b_ = 0;
};

inline Buffer silence(float seconds, int rate = kRate) { return Buffer(std::size_t(seconds * float(rate)), 0.0f); }
// Exponential decay from 1 with a linear attack: an envelope for hits and taps.
inline float hit_env(float t, float attack_s, float decay_s) {
  if (t < 0) return 0;
  if (t < attack_s) return t / attack_s;
  return std::exp(-(t - attack_s) / decay_s);
}
// A struck resonance added at `at_s`: a decaying sine from `hz0` gliding to `hz1`.
void add_tone_hit(Buffer& b, float at_s, float hz0, float hz1, float amp, float decay_s, int rate = kRate);
// Noise through a band pass, shaped by hit_env, added at `at_s`.
void add_noise_hit(Buffer& b, Rng& rng, float at_s, float hz, float q, float amp, float attack_s, float decay_s,
                   float length_s, int rate = kRate);
// Scales to the given peak (no-op on silence).
void normalize(Buffer& b, float peak);
// Makes a loop seamless: the last `fade_s` are blended into the start, and cut off.
void make_loop(Buffer& b, float fade_s, int rate = kRate);
// Fades both ends by a few milliseconds so a one-shot starts and ends without a click.
void soften_edges(Buffer& b, float fade_s = 0.004f, int rate = kRate);
PcmClip to_pcm(const Buffer& b, int rate = kRate);

}  // namespace hw::engine::audio::synth
