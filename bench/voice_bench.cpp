// Voice figures:
//   voice.encode_decode_us_per_frame: one 20 ms frame of speech-like sound (a 440 Hz tone
//     with harmonics and a slow tremolo) Opus-encoded and decoded again: the thread's CPU
//     time a frame, in microseconds (what the frame costs the game's core; wall time on a
//     shared machine says more about the neighbours).
//   voice.mouth_to_ear_ms: from the moment a frame's first sample is spoken into the
//     speaker's microphone to the moment the listener's decoder plays it, over loopback ENet
//     through the real room server, the speaker behind a line 50 ms long one way (no loss),
//     the listener's jitter buffer at its default delay. Median over the frames of 5 s of
//     talk. Simulated ENet time (5 ms steps), so the figure is the design's, not the
//     machine's load.
//   voice.bytes_per_s_per_speaker: bytes a second on the wire that one speaker's voice costs
//     it: ENet's headers and pings and 28 bytes of IP and UDP header per datagram, as
//     net.avatar_stream_bytes_per_s counts them.
#include <enet/enet.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench/bench_figures.hpp"
#include "engine/voice/voice_codec.hpp"
#include "engine/voice/voice_pipeline.hpp"
#include "net/enet_transport.hpp"
#include "net/link_simulator.hpp"
#include "net/room_client.hpp"
#include "services/room_server.hpp"

namespace {

using namespace hw;
using namespace hw::engine::voice;

Samples speech_like(double seconds) {
  Samples s(static_cast<std::size_t>(seconds * kSampleRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double v = std::sin(2 * M_PI * 440 * t) + 0.5 * std::sin(2 * M_PI * 880 * t) + 0.25 * std::sin(2 * M_PI * 1320 * t);
    v *= 0.6 + 0.4 * std::sin(2 * M_PI * 3 * t);
    s[i] = static_cast<std::int16_t>(v * 9000);
  }
  return s;
}

void BM_EncodeDecodeFrame(benchmark::State& state) {
  VoiceEncoder enc;
  VoiceDecoder dec;
  Samples sound = speech_like(2.0), pcm;
  std::vector<std::uint8_t> packet;
  std::size_t at = 0;
  auto cpu_s = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  };
  double cpu0 = cpu_s();
  for (auto _ : state) {
    enc.encode(std::span(sound).subspan(at, kFrameSamples), packet);
    dec.decode(packet, pcm);
    benchmark::DoNotOptimize(pcm.data());
    at = (at + kFrameSamples) % (sound.size() - kFrameSamples);
  }
  state.counters["cpu_us"] = (cpu_s() - cpu0) * 1e6 / double(state.iterations());
}
BENCHMARK(BM_EncodeDecodeFrame)->Repetitions(3)->Unit(benchmark::kMicrosecond);

struct VoiceLine {
  std::unique_ptr<net::ServerTransport> transport;
  services::InMemoryRoomDirectory dir;
  std::unique_ptr<services::RoomServer> server;
  std::unique_ptr<net::UdpLinkProxy> proxy;
  net::RoomClient speaker, listener;

  static double sim_s() { return enet_time_get() / 1000.0; }
  explicit VoiceLine(net::LinkConditions line) {
    net::EnetServerSettings es;
    es.bind_address = "127.0.0.1";
    es.port = 0;
    auto t = net::make_enet_server(es);
    if (!t) std::abort();
    transport = std::move(*t);
    server = std::make_unique<services::RoomServer>(*transport, dir);
    auto p = net::UdpLinkProxy::start("127.0.0.1", transport->port(), line, line, 0, 3);
    if (!p) std::abort();
    proxy = std::move(*p);
    net::ClientSettings cs;
    cs.address = "127.0.0.1:" + std::to_string(proxy->port());
    cs.bind_address = "127.71.0.1";
    speaker.connect(cs);
    cs.address = "127.0.0.1:" + std::to_string(transport->port());
    cs.bind_address = "127.71.0.2";
    listener.connect(cs);
    if (!run_until([&] { return speaker.is_connected() && listener.is_connected(); }, 10)) std::abort();
    speaker.create_room("v");
    if (!run_until([&] { return speaker.in_room(); }, 5)) std::abort();
    listener.join_room("v");
    if (!run_until([&] { return listener.in_room(); }, 5)) std::abort();
    run_until([] { return false; }, 1);
  }
  template <class Each>
  void step(Each&& each) {
    double t = sim_s();
    server->tick(t);
    proxy->pump(t * 1000);
    speaker.service(t);
    listener.service(t);
    each(t);
    proxy->pump(t * 1000);
    enet_time_set(enet_time_get() + 5);
  }
  template <class Done>
  bool run_until(Done done, double s) {
    for (double end = sim_s() + s; sim_s() < end;) {
      step([](double) {});
      if (done()) return true;
    }
    return false;
  }
};

struct Ear : net::RoomListener {
  VoiceReceiver* rx = nullptr;
  double now = 0;
  void on_voice(const net::VoiceEvent& ev) override { rx->push(now, ev.seq, ev.frame); }
};

// Talks for `seconds`; returns the speaker's wire bytes a second and fills the mouth-to-ear
// delays of the frames played.
double talk(VoiceLine& l, double seconds, std::vector<double>* delays) {
  WavMicrophone mic(speech_like(1.0));
  VoiceTransmitter tx;
  tx.set_microphone(&mic);
  VoiceReceiver rx;
  Ear ear;
  ear.rx = &rx;
  l.listener.add_listener(&ear);
  std::map<std::uint16_t, double> spoken;
  auto wire_bytes = [&] {
    net::TransportStats st = l.speaker.transport_stats();
    return st.bytes_sent + 28 * st.packets_sent;
  };
  // Idle traffic (pings) counts only in the talking window, as a speaker pays it anyway.
  std::uint64_t bytes0 = wire_bytes();
  tx.set_on(true, VoiceLine::sim_s());
  double end = VoiceLine::sim_s() + seconds;
  while (VoiceLine::sim_s() < end) {
    l.step([&](double t) {
      ear.now = t;
      rx.pump(t, [&](std::uint16_t seq, std::span<const std::int16_t>, bool concealed) {
        if (auto it = spoken.find(seq); it != spoken.end() && !concealed && delays) delays->push_back(t - it->second);
      });
      tx.pump(t, [&](std::uint16_t seq, std::span<const std::uint8_t> packet, double spoken_s) {
        spoken[seq] = spoken_s;
        l.speaker.send_voice(seq, packet);
      });
    });
  }
  double bytes_per_s = double(wire_bytes() - bytes0) / seconds;
  l.listener.remove_listener(&ear);
  return bytes_per_s;
}

void BM_MouthToEar(benchmark::State& state) {
  for (auto _ : state) {
    VoiceLine line(net::LinkConditions{.latency_ms = 50});
    std::vector<double> delays;
    talk(line, 5.0, &delays);
    if (delays.empty()) std::abort();
    std::sort(delays.begin(), delays.end());
    state.counters["ms"] = delays[delays.size() / 2] * 1000;
    state.counters["p95_ms"] = delays[delays.size() * 95 / 100] * 1000;
  }
}
BENCHMARK(BM_MouthToEar)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VoiceBytes(benchmark::State& state) {
  for (auto _ : state) {
    VoiceLine line(net::LinkConditions{});
    state.counters["bytes_per_s"] = talk(line, 20.0, nullptr);
  }
}
BENCHMARK(BM_VoiceBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

void figures(const bench::Results& r, bench::Figures& f) {
  f.add("voice.encode_decode_us_per_frame", r.counter("BM_EncodeDecodeFrame", "cpu_us"), "us");
  f.add("voice.mouth_to_ear_ms", r.counter("BM_MouthToEar", "ms"), "ms");
  f.add("voice.bytes_per_s_per_speaker", r.counter("BM_VoiceBytes", "bytes_per_s"), "bytes/s");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
