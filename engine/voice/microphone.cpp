#include "engine/voice/microphone.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/voice/voice_codec.hpp"

namespace hw::engine::voice {
namespace {

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

Expected<std::unique_ptr<WavMicrophone>, std::string> WavMicrophone::open(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Unexpected("cannot open the microphone file '" + path + "'");
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return Unexpected("the microphone file '" + path + "' is not a WAV file");
  int channels = 0, rate = 0, bits = 0, format = 0;
  const std::uint8_t* data = nullptr;
  std::size_t data_len = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    std::uint32_t len = le32(&b[at + 4]);
    std::size_t body = at + 8;
    if (len > b.size() - body) len = static_cast<std::uint32_t>(b.size() - body);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && len >= 16) {
      format = le16(&b[body]);
      channels = le16(&b[body + 2]);
      rate = static_cast<int>(le32(&b[body + 4]));
      bits = le16(&b[body + 14]);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data = &b[body];
      data_len = len;
    }
    at = body + len + (len & 1);
  }
  if (format != 1 || bits != 16 || channels < 1 || rate < 1000 || !data)
    return Unexpected("the microphone file '" + path + "' is not 16-bit PCM");
  std::size_t frames = data_len / (2 * static_cast<std::size_t>(channels));
  if (frames == 0) return Unexpected("the microphone file '" + path + "' holds no samples");
  std::vector<float> mono(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += static_cast<std::int16_t>(le16(data + 2 * (i * channels + c)));
    mono[i] = sum / static_cast<float>(channels);
  }
  // Linear resampling to 16 kHz: good enough for a test signal or a recorded phrase.
  std::vector<std::int16_t> out;
  double step = double(rate) / kSampleRate;
  for (double t = 0; t < double(frames - 1) || (frames == 1 && out.empty()); t += step) {
    std::size_t i = static_cast<std::size_t>(t);
    double f2 = t - double(i);
    float a = mono[i], c = mono[std::min(i + 1, frames - 1)];
    out.push_back(static_cast<std::int16_t>(std::lround(a + (c - a) * f2)));
  }
  return std::make_unique<WavMicrophone>(std::move(out));
}

bool WavMicrophone::start(double now_s) {
  if (samples_.empty()) return false;
  if (capturing_) return true;
  capturing_ = true;
  start_s_ = now_s;
  produced_ = 0;
  return true;
}

std::size_t WavMicrophone::read(double now_s, std::vector<std::int16_t>& out) {
  if (!capturing_ || now_s <= start_s_) return 0;
  auto due = static_cast<std::uint64_t>((now_s - start_s_) * kSampleRate);
  std::size_t n = 0;
  for (; produced_ < due; ++produced_, ++n) {
    out.push_back(samples_[pos_]);
    pos_ = (pos_ + 1) % samples_.size();
  }
  return n;
}

double WavMicrophone::next_sample_time_s(double now_s) const {
  if (!capturing_) return now_s;
  return start_s_ + double(produced_) / kSampleRate;
}

std::vector<std::int16_t> make_tone(double hz, double seconds, double amplitude) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kSampleRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] =
        static_cast<std::int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * double(i) / kSampleRate)));
  return s;
}

bool write_wav(const std::string& path, std::span<const std::int16_t> samples) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kSampleRate);
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), bytes);
  return static_cast<bool>(f);
}

double zero_crossing_hz(std::span<const std::int16_t> samples) {
  if (samples.size() < 2) return 0;
  int crossings = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  if (crossings < 2) return 0;
  return double(crossings - 1) * kSampleRate / double(last - first);
}

}  // namespace hw::engine::voice
