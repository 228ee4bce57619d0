#include "game/sound/sound_recipes.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/synth.hpp"

namespace hw::game::sound {

using namespace engine::audio::synth;

namespace {

constexpr float kRateF = float(kRate);

float sec(std::size_t i) { return float(i) / kRateF; }

// A pink-ish noise: white noise through a few one-pole stages (more weight low down).
class PinkNoise {
 public:
  explicit PinkNoise(Rng& rng) : rng_(&rng), a_(60), b_(400), c_(2500) {}
  float operator()() {
    float w = rng_->bipolar();
    return 0.5f * a_(w) * 6.0f + 0.3f * b_(w) * 2.0f + 0.2f * c_(w);
  }

 private:
  Rng* rng_;
  OnePole a_, b_, c_;
};

// Tanh saturation: roughness without hard clipping.
float drive(float x, float k) { return std::tanh(x * k) / std::tanh(k); }

PcmClip finish(Buffer& b, float peak, bool loop = false, float loop_fade_s = 0.0f) {
  if (loop) make_loop(b, loop_fade_s);
  else soften_edges(b);
  normalize(b, peak);
  return to_pcm(b);
}

}  // namespace

// ---- the night ----------------------------------------------------------------------------

PcmClip wind(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(13.0f);
  PinkNoise pink(rng);
  SlowRandom gust(rng, 0.35f), whistle(rng, 0.25f);
  Biquad low = Biquad::lowpass(420.0f, 0.7f);
  std::vector<float> gusts(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Gusts: a slow random swell, squared so there are calm spells between them.
    float g = gusts[i] = gust();
    b[i] = (0.25f + 0.75f * g * g) * low(pink());
  }
  // The whistle through the trees: a narrow band riding on the gusts, its pitch rising
  // with their strength.
  Rng rng2(seed ^ 0x77);
  SweptBandpass whistle_band(6.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float g = gusts[i];
    float centre = 500.0f + 900.0f * whistle() * g;
    b[i] += 0.9f * g * g * g * whistle_band(rng2.bipolar(), centre);
  }
  return finish(b, 0.8f, true, 1.0f);
}

PcmClip crickets(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(7.0f);
  struct Cricket {
    float hz, amp, period, next, pulses;
  };
  Cricket cs[4];
  for (int k = 0; k < 4; ++k)
    cs[k] = {rng.range(3900.0f, 4700.0f), rng.range(0.15f, 1.0f) / float(1 + k), rng.range(0.45f, 0.9f),
             rng.range(0.0f, 0.6f), float(2 + int(rng.uniform() * 3))};
  for (Cricket& c : cs) {
    while (c.next < 7.0f) {
      // One chirp: a few pulses of a pure tone at ~30 pulses a second.
      for (int p = 0; p < int(c.pulses); ++p) {
        float at = c.next + float(p) * 0.032f;
        std::size_t s0 = std::size_t(at * kRateF), n = std::size_t(0.02f * kRateF);
        for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
          float t = sec(i);
          float env = std::sin(kPi * t / 0.02f);
          b[s0 + i] += c.amp * env * env * std::sin(2.0f * kPi * c.hz * (at + t));
        }
      }
      c.next += c.period * rng.range(0.85f, 1.15f);
    }
  }
  // The field behind them: a faint high hiss of many far-off insects.
  Biquad hp = Biquad::bandpass(5000.0f, 1.5f);
  SlowRandom swell(rng, 0.5f);
  for (float& v : b) v += 0.04f * (0.5f + swell()) * hp(rng.bipolar());
  return finish(b, 0.6f, true, 1.0f);
}

PcmClip owl(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(2.4f);
  float base = rng.range(340.0f, 400.0f);
  // Hoo ... hoo-hoooo: start, length, pitch ratio.
  const float hoots[3][3] = {{0.05f, 0.35f, 1.0f}, {0.75f, 0.22f, 1.04f}, {1.05f, 0.9f, 0.97f}};
  for (auto& h : hoots) {
    std::size_t s0 = std::size_t(h[0] * kRateF), n = std::size_t(h[1] * kRateF);
    float phase = 0;
    for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
      float t = sec(i), x = t / h[1];
      float env = std::sin(kPi * std::min(1.0f, x * 1.6f) * 0.5f) * std::pow(1.0f - x, 0.7f);
      float hz = base * h[2] * (1.0f + 0.03f * std::sin(2.0f * kPi * 5.0f * t) - 0.05f * x);
      phase += 2.0f * kPi * hz / kRateF;
      b[s0 + i] += env * (std::sin(phase) + 0.15f * std::sin(2.0f * phase));
    }
  }
  // Breath, and the distance: a soft low pass over everything.
  OnePole air(1500.0f);
  Biquad breath = Biquad::bandpass(900.0f, 1.0f);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = air(b[i] + 0.03f * std::abs(b[i]) * breath(rng.bipolar()));
  return finish(b, 0.7f);
}

PcmClip crow(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.8f);
  float phase = 0, f0 = rng.range(520.0f, 640.0f);
  Biquad f1 = Biquad::bandpass(1300.0f, 3.0f), f2 = Biquad::bandpass(2400.0f, 4.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = sec(i);
    float env = hit_env(t, 0.03f, 0.18f) * (t < 0.55f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.55f) / 0.25f));
    float hz = f0 * (1.0f - 0.25f * t) * (1.0f + 0.02f * rng.bipolar());
    phase += hz / kRateF;
    phase -= std::floor(phase);
    float saw = 2.0f * phase - 1.0f + 0.4f * rng.bipolar();
    b[i] = env * (f1(saw) + 0.6f * f2(saw));
  }
  return finish(b, 0.8f);
}

// ---- players and the monster --------------------------------------------------------------

PcmClip footstep(Surface surface, std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.3f);
  float heel = rng.range(0.0f, 0.01f), toe = heel + rng.range(0.05f, 0.08f);
  switch (surface) {
    case Surface::Grass: {
      // Soft crush of blades: many tiny crackles under a muffled thump.
      add_tone_hit(b, heel, 90.0f, 60.0f, 0.25f, 0.03f);
      Biquad bp = Biquad::bandpass(rng.range(2500.0f, 3500.0f), 0.9f);
      for (std::size_t i = 0; i < b.size(); ++i) {
        float t = sec(i);
        float env = hit_env(t - heel, 0.02f, 0.06f) + 0.6f * hit_env(t - toe, 0.015f, 0.05f);
        float crackle = rng.uniform() < 0.08f ? rng.bipolar() * 3.0f : rng.bipolar() * 0.4f;
        b[i] += 0.5f * env * bp(crackle);
      }
      break;
    }
    case Surface::Wood: {
      // A hollow knock: the board's resonance, the heel's click, sometimes a small creak.
      float board = rng.range(120.0f, 170.0f);
      add_tone_hit(b, heel, board * 1.3f, board, 0.9f, 0.05f);
      add_tone_hit(b, heel, board * 2.7f, board * 2.6f, 0.3f, 0.025f);
      add_tone_hit(b, toe, board * 1.1f, board, 0.45f, 0.04f);
      add_noise_hit(b, rng, heel, 1800.0f, 1.2f, 0.5f, 0.001f, 0.008f, 0.05f);
      add_noise_hit(b, rng, toe, 1500.0f, 1.2f, 0.25f, 0.001f, 0.008f, 0.05f);
      if (rng.uniform() < 0.5f)
        add_noise_hit(b, rng, toe + 0.03f, rng.range(700.0f, 900.0f), 12.0f, 0.4f, 0.03f, 0.05f, 0.15f);
      break;
    }
    case Surface::Gravel: {
      // Stones grinding: dense sharp grains, brighter and longer than grass.
      add_tone_hit(b, heel, 80.0f, 55.0f, 0.2f, 0.03f);
      Biquad hp = Biquad::highpass(1400.0f, 0.7f);
      Biquad bp = Biquad::bandpass(rng.range(3500.0f, 5000.0f), 1.4f);
      for (std::size_t i = 0; i < b.size(); ++i) {
        float t = sec(i);
        float env = hit_env(t - heel, 0.01f, 0.09f) + 0.8f * hit_env(t - toe, 0.01f, 0.08f);
        float grain = rng.uniform() < 0.03f ? rng.bipolar() * 6.0f : 0.0f;
        b[i] += env * (0.6f * hp(grain) + 0.3f * bp(rng.bipolar()));
      }
      break;
    }
  }
  return finish(b, 0.9f);
}

PcmClip monster_step(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.3f);
  add_tone_hit(b, 0.0f, 70.0f, 42.0f, 1.0f, 0.07f);
  add_tone_hit(b, 0.0f, 150.0f, 100.0f, 0.3f, 0.03f);
  // Litter under a bare foot, then the drag of long toes.
  add_noise_hit(b, rng, 0.0f, 900.0f, 0.8f, 0.4f, 0.002f, 0.04f, 0.12f);
  add_noise_hit(b, rng, 0.09f, rng.range(350.0f, 500.0f), 1.5f, 0.3f, 0.06f, 0.07f, 0.2f);
  return finish(b, 0.95f);
}

PcmClip growl(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(1.6f);
  SlowRandom wander(rng, 6.0f), rough(rng, 28.0f);
  float f0 = rng.range(68.0f, 78.0f), phase = 0;
  // A throat: formants of a large, low voice.
  Biquad fa = Biquad::bandpass(320.0f, 2.5f), fb = Biquad::bandpass(720.0f, 3.0f), fc = Biquad::lowpass(1100.0f, 0.7f);
  Biquad breath = Biquad::bandpass(600.0f, 0.8f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = sec(i);
    float env = std::min(1.0f, t / 0.35f) * std::min(1.0f, (1.6f - t) / 0.45f);
    float hz = f0 * (0.85f + 0.35f * wander()) * (1.0f + 0.15f * std::min(1.0f, t / 0.6f));
    phase += hz / kRateF;
    phase -= std::floor(phase);
    // Vocal folds that flap unevenly: a pulse wave whose height jitters.
    float pulse = (phase < 0.3f ? 1.0f : -0.43f) * (0.6f + 0.8f * rough());
    float voice = drive(fa(pulse) * 1.6f + fb(pulse) + 0.5f * fc(pulse), 2.5f);
    b[i] = env * (voice + 0.35f * breath(rng.bipolar()));
  }
  return finish(b, 0.95f);
}

PcmClip heartbeat(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.6f);
  // Lub (the louder, lower one), dub 0.28 s after.
  add_tone_hit(b, 0.0f, 62.0f, 45.0f, 1.0f, 0.06f);
  add_tone_hit(b, 0.0f, 110.0f, 80.0f, 0.25f, 0.03f);
  add_tone_hit(b, 0.28f, 75.0f, 55.0f, 0.7f, 0.05f);
  OnePole muffle(400.0f);
  for (float& v : b) v = muffle(v + 0.01f * rng.bipolar());
  return finish(b, 0.95f);
}

PcmClip rustle(std::uint64_t seed, float seconds) {
  Rng rng(seed);
  Buffer b = silence(seconds);
  SlowRandom flutter(rng, 14.0f);
  Biquad bp = Biquad::bandpass(1800.0f, 0.7f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float x = sec(i) / seconds;
    float env = std::sin(kPi * x);
    b[i] = env * flutter() * flutter() * bp(rng.bipolar());
  }
  return finish(b, 0.6f);
}

PcmClip page(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.5f);
  SlowRandom flutter(rng, 30.0f);
  Biquad bp = Biquad::bandpass(3200.0f, 0.9f), hp = Biquad::highpass(5000.0f, 0.7f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = sec(i);
    float env = hit_env(t, 0.04f, 0.15f);
    float f = flutter();
    b[i] = env * (f * f * bp(rng.bipolar()) + 0.3f * hp(rng.bipolar()));
  }
  // The sheet snapping taut as it comes off the tree.
  add_noise_hit(b, rng, 0.18f, 2500.0f, 1.0f, 0.8f, 0.001f, 0.01f, 0.05f);
  return finish(b, 0.7f);
}

// ---- the house ----------------------------------------------------------------------------

// Stick-slip: a train of tiny clicks whose rate wanders, through the wood's resonances.
static void add_creak(Buffer& b, Rng& rng, float at_s, float seconds, float rate0, float rate1, float amp) {
  Biquad r1 = Biquad::bandpass(rng.range(550.0f, 750.0f), 8.0f),
         r2 = Biquad::bandpass(rng.range(1300.0f, 1700.0f), 10.0f);
  SlowRandom wobble(rng, 3.0f);
  std::size_t s0 = std::size_t(at_s * kRateF), n = std::size_t(seconds * kRateF);
  float phase = 0;
  for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    float x = float(i) / float(n);
    float rate = (rate0 + (rate1 - rate0) * x) * (0.7f + 0.6f * wobble());
    phase += rate / kRateF;
    float click = 0;
    if (phase >= 1.0f) {
      phase -= 1.0f;
      click = 1.0f + 0.3f * rng.bipolar();
    }
    float env = std::sin(kPi * x);
    b[s0 + i] += amp * env * (r1(click) * 3.0f + r2(click) * 2.0f);
  }
}

PcmClip creak(std::uint64_t seed, float seconds) {
  Rng rng(seed);
  Buffer b = silence(seconds);
  add_creak(b, rng, 0.05f, seconds - 0.1f, 60.0f, 140.0f, 1.0f);
  return finish(b, 0.8f);
}

PcmClip door(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(1.5f);
  add_creak(b, rng, 0.0f, 1.15f, 45.0f, 110.0f, 1.0f);
  add_tone_hit(b, 1.2f, 110.0f, 80.0f, 1.2f, 0.08f);
  add_noise_hit(b, rng, 1.2f, 700.0f, 0.8f, 0.6f, 0.001f, 0.04f, 0.2f);
  return finish(b, 0.85f);
}

PcmClip door_close(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.6f);
  add_tone_hit(b, 0.0f, 120.0f, 85.0f, 1.0f, 0.07f);
  add_noise_hit(b, rng, 0.0f, 600.0f, 0.8f, 0.5f, 0.001f, 0.05f, 0.2f);
  // The latch.
  add_tone_hit(b, 0.09f, 2400.0f, 2300.0f, 0.25f, 0.01f);
  add_noise_hit(b, rng, 0.09f, 4000.0f, 2.0f, 0.3f, 0.0005f, 0.006f, 0.03f);
  return finish(b, 0.85f);
}

// ---- interface and menu -------------------------------------------------------------------

PcmClip click(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.06f);
  add_tone_hit(b, 0.0f, 1900.0f, 1500.0f, 0.6f, 0.008f);
  add_noise_hit(b, rng, 0.0f, 4500.0f, 1.5f, 0.4f, 0.0003f, 0.003f, 0.02f);
  return finish(b, 0.5f);
}

PcmClip start_boom(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(1.0f);
  add_tone_hit(b, 0.0f, 90.0f, 38.0f, 1.0f, 0.25f);
  // A bell-like ring above it: inharmonic partials of a struck plate.
  const float partials[4] = {220.0f, 311.0f, 467.0f, 702.0f};
  for (int k = 0; k < 4; ++k) add_tone_hit(b, 0.005f, partials[k], partials[k] * 0.995f, 0.25f / float(k + 1), 0.35f);
  add_noise_hit(b, rng, 0.0f, 300.0f, 0.7f, 0.5f, 0.002f, 0.08f, 0.3f);
  return finish(b, 0.9f);
}

PcmClip menu_drone(std::uint64_t seed) {
  // Every partial has a whole number of cycles in the loop, so the tones join seamlessly;
  // only the noise bed needs the cross-fade.
  const float loop_s = 24.0f, fade_s = 2.0f;
  auto whole = [&](float hz) { return std::round(hz * loop_s) / loop_s; };
  Rng rng(seed);
  Buffer b = silence(loop_s + fade_s);
  struct Voice {
    float hz, amp, lfo_hz, lfo_phase;
  };
  // A low A, its fifth and octave, and a minor second up high that rubs against them.
  const Voice voices[] = {{whole(55.0f), 1.0f, 1 / loop_s, 0.0f},    {whole(55.0f * 1.004f), 0.7f, 2 / loop_s, 1.0f},
                          {whole(82.41f), 0.55f, 1 / loop_s, 2.0f},  {whole(110.0f), 0.35f, 3 / loop_s, 0.5f},
                          {whole(116.54f), 0.12f, 2 / loop_s, 3.0f}, {whole(164.81f), 0.18f, 1 / loop_s, 4.0f},
                          {whole(233.08f), 0.06f, 3 / loop_s, 5.0f}};
  Biquad bed = Biquad::lowpass(300.0f, 0.8f);
  SlowRandom swell(rng, 0.15f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = sec(i);
    float v = 0;
    for (const Voice& vc : voices) {
      float lfo = 0.6f + 0.4f * std::sin(2.0f * kPi * vc.lfo_hz * t + vc.lfo_phase);
      float ph = 2.0f * kPi * vc.hz * t;
      // A soft saw from three harmonics: warm, not buzzy.
      v += vc.amp * lfo * (std::sin(ph) + 0.35f * std::sin(2 * ph) + 0.12f * std::sin(3 * ph));
    }
    b[i] = 0.25f * drive(v * 0.4f, 1.5f) + 0.25f * (0.3f + swell()) * bed(rng.bipolar());
  }
  return finish(b, 0.6f, true, fade_s);
}

// ---- workshop -----------------------------------------------------------------------------

PcmClip engine_loop(std::uint64_t seed) {
  // 30 firings a second (900 rpm, four cylinders), a whole number in the loop.
  Rng rng(seed);
  const float loop_s = 2.0f, fade_s = 0.1f, firing = 30.0f;
  Buffer b = silence(loop_s + fade_s);
  Biquad body = Biquad::lowpass(500.0f, 1.2f), exhaust = Biquad::bandpass(180.0f, 1.5f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = sec(i);
    float ph = firing * t;
    float in_cycle = ph - std::floor(ph);
    // Each firing a sharp pulse, the cylinders a little uneven.
    int cyl = int(std::floor(ph)) % 4;
    float pulse = std::exp(-in_cycle * 9.0f) * (1.0f + 0.08f * float(cyl));
    float x = pulse + 0.15f * rng.bipolar();
    b[i] = drive(body(x) * 1.5f + 0.6f * exhaust(x), 1.8f) + 0.2f * std::sin(2.0f * kPi * firing * 0.5f * t);
  }
  return finish(b, 0.8f, true, fade_s);
}

PcmClip skid(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(1.7f);
  SlowRandom wobble(rng, 7.0f);
  SweptBandpass s1(25.0f), s2(25.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float w = wobble();
    float n = rng.bipolar();
    b[i] = s1(n, 900.0f + 250.0f * w) + 0.5f * s2(n, 1800.0f + 500.0f * w) + 0.01f * n;
  }
  return finish(b, 0.7f, true, 0.2f);
}

PcmClip clank(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.4f);
  const float partials[4] = {523.0f, 1307.0f, 2210.0f, 3120.0f};
  for (int k = 0; k < 4; ++k) add_tone_hit(b, 0.0f, partials[k], partials[k], 0.5f / float(k + 1), 0.09f);
  add_noise_hit(b, rng, 0.0f, 2500.0f, 1.0f, 0.6f, 0.0005f, 0.01f, 0.05f);
  add_tone_hit(b, 0.12f, 1400.0f, 1400.0f, 0.15f, 0.04f);
  return finish(b, 0.8f);
}

PcmClip ratchet(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.45f);
  for (int k = 0; k < 6; ++k) {
    float at = 0.02f + 0.06f * float(k);
    add_tone_hit(b, at, 3000.0f, 2800.0f, 0.4f, 0.006f);
    add_noise_hit(b, rng, at, 3500.0f, 2.0f, 0.5f, 0.0005f, 0.004f, 0.02f);
  }
  return finish(b, 0.7f);
}

PcmClip error_buzz(std::uint64_t seed) {
  Buffer b = silence(0.45f);
  (void)seed;
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = sec(i);
    bool on = t < 0.17f || (t > 0.24f && t < 0.41f);
    float sq = std::sin(2.0f * kPi * 180.0f * t) > 0 ? 1.0f : -1.0f;
    b[i] = on ? 0.4f * sq : 0.0f;
  }
  OnePole soft(2500.0f);
  for (float& v : b) v = soft(v);
  return finish(b, 0.5f);
}

PcmClip coins(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.6f);
  add_tone_hit(b, 0.0f, 1568.0f, 1568.0f, 0.5f, 0.12f);
  add_tone_hit(b, 0.0f, 3920.0f, 3920.0f, 0.15f, 0.06f);
  add_tone_hit(b, 0.1f, 2093.0f, 2093.0f, 0.5f, 0.18f);
  add_tone_hit(b, 0.1f, 5230.0f, 5230.0f, 0.12f, 0.08f);
  add_noise_hit(b, rng, 0.0f, 6000.0f, 1.5f, 0.1f, 0.0005f, 0.01f, 0.04f);
  return finish(b, 0.6f);
}

PcmClip spray(std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(0.9f);
  Biquad hp = Biquad::highpass(3500.0f, 0.7f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = sec(i);
    float env = std::min(1.0f, t / 0.05f) * std::min(1.0f, (0.9f - t) / 0.15f);
    b[i] = env * hp(rng.bipolar());
  }
  return finish(b, 0.5f);
}

}  // namespace hw::game::sound
