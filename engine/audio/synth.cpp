#include "engine/audio/synth.hpp"

#include <algorithm>

namespace hw::engine::audio::synth {

namespace {
struct Coeffs {
  float w, cw, alpha;
};
Coeffs prep(float hz, float q, int rate) {
  float w = 2.0f * kPi * std::clamp(hz, 1.0f, 0.49f * float(rate)) / float(rate);
  return {w, std::cos(w), std::sin(w) / (2.0f * std::max(q, 0.05f))};
}
}  // namespace

Biquad Biquad::lowpass(float hz, float q, int rate) {
  auto [w, cw, al] = prep(hz, q, rate);
  float a0 = 1 + al;
  Biquad f;
  f.b0_ = (1 - cw) / 2 / a0;
  f.b1_ = (1 - cw) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * cw / a0;
  f.a2_ = (1 - al) / a0;
  return f;
}

Biquad Biquad::highpass(float hz, float q, int rate) {
  auto [w, cw, al] = prep(hz, q, rate);
  float a0 = 1 + al;
  Biquad f;
  f.b0_ = (1 + cw) / 2 / a0;
  f.b1_ = -(1 + cw) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * cw / a0;
  f.a2_ = (1 - al) / a0;
  return f;
}

Biquad Biquad::bandpass(float hz, float q, int rate) {
  auto [w, cw, al] = prep(hz, q, rate);
  float a0 = 1 + al;
  Biquad f;
  f.b0_ = al / a0;
  f.b1_ = 0;
  f.b2_ = -al / a0;
  f.a1_ = -2 * cw / a0;
  f.a2_ = (1 - al) / a0;
  return f;
}

void add_tone_hit(Buffer& b, float at_s, float hz0, float hz1, float amp, float decay_s, int rate) {
  std::size_t start = std::size_t(std::max(0.0f, at_s) * float(rate));
  std::size_t len = std::min(b.size() - std::min(b.size(), start), std::size_t(decay_s * 7.0f * float(rate)));
  float phase = 0;
  for (std::size_t i = 0; i < len; ++i) {
    float t = float(i) / float(rate);
    float glide = std::exp(-t / std::max(decay_s, 1e-3f));
    float hz = hz1 + (hz0 - hz1) * glide;
    phase += 2.0f * kPi * hz / float(rate);
    b[start + i] += amp * hit_env(t, 0.002f, decay_s) * std::sin(phase);
  }
}

void add_noise_hit(Buffer& b, Rng& rng, float at_s, float hz, float q, float amp, float attack_s, float decay_s,
                   float length_s, int rate) {
  Biquad bp = Biquad::bandpass(hz, q, rate);
  std::size_t start = std::size_t(std::max(0.0f, at_s) * float(rate));
  std::size_t len = std::min(b.size() - std::min(b.size(), start), std::size_t(length_s * float(rate)));
  for (std::size_t i = 0; i < len; ++i) {
    float t = float(i) / float(rate);
    b[start + i] += amp * hit_env(t, attack_s, decay_s) * bp(rng.bipolar());
  }
}

void normalize(Buffer& b, float peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::abs(v));
  if (m < 1e-9f) return;
  float k = peak / m;
  for (float& v : b) v *= k;
}

void make_loop(Buffer& b, float fade_s, int rate) {
  std::size_t fade = std::min(b.size() / 2, std::size_t(fade_s * float(rate)));
  if (fade == 0) return;
  std::size_t tail = b.size() - fade;
  for (std::size_t i = 0; i < fade; ++i) {
    // Equal-power blend: the tail fades out over the head fading in.
    float x = (float(i) + 0.5f) / float(fade);
    float in = std::sin(0.5f * kPi * x), out = std::cos(0.5f * kPi * x);
    b[i] = b[i] * in + b[tail + i] * out;
  }
  b.resize(tail);
}

void soften_edges(Buffer& b, float fade_s, int rate) {
  std::size_t n = std::min(b.size() / 2, std::size_t(fade_s * float(rate)));
  for (std::size_t i = 0; i < n; ++i) {
    float k = float(i) / float(n);
    b[i] *= k;
    b[b.size() - 1 - i] *= k;
  }
}

PcmClip to_pcm(const Buffer& b, int rate) {
  PcmClip c;
  c.sample_rate = rate;
  c.samples.resize(b.size());
  for (std::size_t i = 0; i < b.size(); ++i)
    c.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
  return c;
}

}  // namespace hw::engine::audio::synth
