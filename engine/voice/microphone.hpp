#pragma once
// Where the voice comes from: mono 16-bit samples at 16 kHz. The windowed client captures
// from the sound device (frontend/openal_voice.hpp); tests and headless runs play a WAV
// file as the microphone (WavMicrophone). Nothing is captured while a microphone is
// stopped: start() opens the capture, stop() closes it and forgets what it held.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/expected.hpp"

namespace hw::engine::voice {

class Microphone {
 public:
  virtual ~Microphone() = default;
  virtual bool start(double now_s) = 0;  // false when the device cannot capture
  virtual void stop() = 0;
  virtual bool capturing() const = 0;
  // Appends every sample captured up to now_s; returns how many.
  virtual std::size_t read(double now_s, std::vector<std::int16_t>& out) = 0;
  // When the first sample not yet read was spoken (seconds on the caller's clock), for the
  // mouth-to-ear figure. A device that cannot say returns now_s minus what it holds.
  virtual double next_sample_time_s(double now_s) const = 0;
};

// A WAV file (PCM 16-bit, any channel count and rate: mixed to mono and resampled to
// 16 kHz when loaded) played on the caller's clock as if spoken into a microphone, looped.
// Samples exist only for the time the microphone is on: the file plays on from where it
// stopped, and nothing piles up while it is off.
class WavMicrophone : public Microphone {
 public:
  static Expected<std::unique_ptr<WavMicrophone>, std::string> open(const std::string& path);
  explicit WavMicrophone(std::vector<std::int16_t> samples_16k) : samples_(std::move(samples_16k)) {}

  bool start(double now_s) override;
  void stop() override { capturing_ = false; }
  bool capturing() const override { return capturing_; }
  std::size_t read(double now_s, std::vector<std::int16_t>& out) override;
  double next_sample_time_s(double now_s) const override;

 private:
  std::vector<std::int16_t> samples_;
  bool capturing_ = false;
  double start_s_ = 0;
  std::uint64_t produced_ = 0;  // samples handed out since start
  std::size_t pos_ = 0;         // in the file
};

// A tone as 16 kHz samples (tests, the bench and the demo WAV).
std::vector<std::int16_t> make_tone(double hz, double seconds, double amplitude = 0.5);
// Writes mono 16 kHz 16-bit PCM.
bool write_wav(const std::string& path, std::span<const std::int16_t> samples);
// The dominant frequency of a stretch of samples by counting rising zero crossings.
double zero_crossing_hz(std::span<const std::int16_t> samples);

}  // namespace hw::engine::voice
