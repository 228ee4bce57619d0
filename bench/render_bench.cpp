// Frame cost of the windowed client and its start-up time, under a virtual display with
// software GL (Mesa llvmpipe): what a machine without a graphics card sees.
//
//   render.frame_match_ms     one frame (step, draw, present) at 1280 x 720 of the match
//                             scene at quality 0: the generated forest and ground, the
//                             house, four avatars in front of the camera, the monster, a
//                             flashlight with its shadow and the moon
//   render.frame_match_q1_ms  the same at quality 1
//   render.match_vs_bare_draw the renderer's scene (shading, textures, shadow maps, post
//                             pass) against the same visible triangles drawn instanced
//                             with one flat shader and nothing else, quality 0, same run
//                             (the baseline culls alike: the same copies in view and the
//                             same chunks of the terrain, so both draw the same triangles;
//                             where ours splits a batch or a long object by the lights that
//                             reach its parts, the baseline draws it in one call)
//   render.draw_calls_match   draw calls of one match frame at quality 0 (shadow maps too)
//   client.start_to_menu_ms   from starting the hushwood program to its first drawn
//                             main-menu frame on a warm start (the data folder of an earlier
//                             start kept, its generated content cached; no other server running)
//   client.start_to_menu_cold_ms  the same from a fresh data folder (everything generated)
//
// Xvfb is started on a free display when DISPLAY is not set. Without Xvfb the figures
// are left out (a note on stderr says why).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_figures.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/render/light.hpp"
#include "engine/scene/camera.hpp"
#include "frontend/frontend.hpp"
#include "game/match/monster.hpp"
#include "game/scenes/placeholder_avatar.hpp"
#include "game/scenes/register_scenes.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
  pid_t pid = -1;
  bool ok = false;
  Display() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      ok = true;
      return;
    }
    for (int n = 210; n < 260; ++n) {
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      if (::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0 || ::access(sock.c_str(), F_OK) == 0)
        continue;
      pid = ::fork();
      if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::string d = ":" + std::to_string(n);
        ::execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
        ::_exit(127);
      }
      for (int i = 0; i < 100 && ::access(sock.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (::access(sock.c_str(), F_OK) == 0) {
        ::setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
        ok = true;
      }
      return;
    }
  }
  ~Display() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

Display& display() {
  static Display d;
  return d;
}

struct MatchScene {
  std::unique_ptr<hw::engine::World> world;
  std::unique_ptr<hw::frontend::Frontend> fe;
  std::string error;
  MatchScene() {
    using namespace hw;
    if (!display().ok) {
      error = "no display (install xvfb)";
      return;
    }
    world = std::make_unique<engine::World>();
    world->app().screen_width = 1280;
    world->app().screen_height = 720;
    game::scenes::ScenesSettings settings;
    settings.assets_dir = HW_BENCH_ASSETS_DIR;
    settings.bundle_url.clear();
    game::register_scenes(*world, settings);
    frontend::FrontendSettings fs;
    fs.window.width = 1280;
    fs.window.height = 720;
    fs.window.resizable = false;
    fs.audio = false;
    fs.asset_dir = HW_BENCH_ASSETS_DIR;
    auto opened = frontend::Frontend::open(fs, world->log());
    if (!opened) {
      error = opened.error();
      world.reset();
      return;
    }
    fe = std::move(*opened);
    fe->attach(*world);
    world->app().graphics.vsync_count = 0;
    world->scenes().load(2);
    world->run_frames(5, 1.0f / 60);
    // Four avatars in a row in front of the scene's camera, where a match puts players.
    engine::Camera* cam = engine::Camera::main(*world);
    engine::Vec3 eye = cam ? cam->transform().position() : engine::Vec3(0, 1.7f, -5);
    engine::Vec3 ahead = cam ? cam->transform().forward() : engine::vec::forward;
    ahead.y = 0;
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : engine::vec::forward;
    engine::Vec3 side = glm::cross(engine::vec::up, ahead);
    auto& net = engine::NetworkSystem::of(*world);
    for (int i = 0; i < 4; ++i) {
      engine::Vec3 at = eye + ahead * 5.0f + side * (static_cast<float>(i) - 1.5f) * 1.5f;
      at.y = 0;
      net.instantiate(game::scenes::kAvatarTemplate, at, engine::look_rotation(-ahead));
    }
    // Copies of other players' avatars carry no camera on a client: keep only the main one.
    cam = engine::Camera::main(*world);
    for (engine::Camera* c : world->find_objects_of_type<engine::Camera>())
      if (c != cam) c->set_enabled(false);
    // The level is dark until the players' flashlights come on: one at the camera, with
    // shadows, as a player holding it sees the match.
    if (cam) {
      auto& lamp = world->create_object("BenchFlashlight", &cam->game_object());
      auto& spot = lamp.add_component<engine::Light>();
      spot.type = engine::LightType::Spot;
      spot.spot_angle = 50;
      spot.range = 25;
      spot.intensity = 2;
      spot.shadows = engine::LightShadows::Soft;
    }
    world->app().graphics.shadows = engine::ShadowMode::All;
    // The monster in sight, a few metres behind the players.
    for (auto* mo : world->find_objects_of_type<hw::game::monster>()) {
      engine::Vec3 at = eye + ahead * 9.0f;
      at.y = 0;
      mo->transform().set_position(at);
      // It stands: its hunt is not what is measured. Its animator stops with it, or the
      // walk clip's footstep events would find no receiver.
      mo->set_enabled(false);
      if (auto* agent = mo->nav.get()) agent->set_stopped(true);
      if (auto* animator = mo->anim.get()) animator->speed = 0;
    }
    world->run_frames(5, 1.0f / 60);
    auto stats = fe->present(*world, 1.0f / 60);
    std::fprintf(stderr, "match scene: %zu objects, %d cameras, %d items drawn, %d lights, shadows %s, %d name tags\n",
                 world->object_count(), stats.scene.cameras, stats.scene.items, stats.scene.lights,
                 stats.scene.shadows ? "on" : "off", stats.world_texts);
  }
};

MatchScene& match() {
  static MatchScene m;
  return m;
}

void BM_RenderMatchFrame(benchmark::State& state) {
  MatchScene& m = match();
  if (!m.fe) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  // Through the stored setting too: the match's quality component re-applies it each frame.
  m.world->prefs().set_int("QualityS", static_cast<int>(state.range(0)));
  m.world->app().graphics.set_quality_level(static_cast<int>(state.range(0)));
  m.fe->present(*m.world, 1.0f / 60);
  int calls = 0;
  for (auto _ : state) {
    m.world->step(1.0f / 60);
    calls = m.fe->present(*m.world, 1.0f / 60).scene.draw_calls;
  }
  state.counters["draw_calls"] = calls;
}
BENCHMARK(BM_RenderMatchFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);

// The scene alone, ours and the bare baseline, alternating in one loop so that both see
// the same machine load.
void BM_RenderMatchScene(benchmark::State& state) {
  MatchScene& m = match();
  if (!m.fe) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  bool bare = state.range(0) != 0;
  m.world->prefs().set_int("QualityS", 0);
  m.world->app().graphics.set_quality_level(0);
  m.fe->draw_scene(*m.world, bare);
  long long triangles = 0;
  for (auto _ : state) triangles = m.fe->draw_scene(*m.world, bare).triangles;
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_RenderMatchScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);

// Starts the real program on `data` and waits for its "first main-menu frame" line: the
// milliseconds from start to that line, or -1 when it never came.
double start_to_menu_ms(const std::string& program, const std::string& data) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  Clock::time_point t0 = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(pipefd[0]);
    ::execl(program.c_str(), program.c_str(), "--data-dir", data.c_str(), "--report-startup", "--no-embedded-server",
            nullptr);
    ::_exit(127);
  }
  ::close(pipefd[1]);
  std::string got;
  char buf[256];
  double ms = -1;
  while (true) {
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    if (got.find("first main-menu frame") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      break;
    }
  }
  ::close(pipefd[0]);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  return ms;
}

// Warm (argument 1): the data folder of an earlier start is kept, generated content and all,
// as every start after the first finds it. Cold (0): a fresh data folder each time.
void BM_ClientStartToMenu(benchmark::State& state) {
  if (!display().ok) {
    state.SkipWithError("no display (install xvfb)");
    return;
  }
  const bool warm = state.range(0) == 1;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::string program = (self.parent_path().parent_path() / "apps" / "hushwood").string();
  std::string data =
      (std::filesystem::temp_directory_path() / ("hw_start_bench_" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(data);
  if (warm && start_to_menu_ms(program, data) < 0) {
    state.SkipWithError("the client never drew its main menu");
    return;
  }
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(data);
    double ms = start_to_menu_ms(program, data);
    if (ms < 0) {
      state.SkipWithError("the client never drew its main menu");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_ClientStartToMenu)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  double frame = r.real_ns("BM_RenderMatchFrame/0");
  if (!std::isnan(frame)) f.add("render.frame_match_ms", frame / 1e6, "ms");
  double q1 = r.real_ns("BM_RenderMatchFrame/1");
  if (!std::isnan(q1)) f.add("render.frame_match_q1_ms", q1 / 1e6, "ms");
  double ours = r.real_ns("BM_RenderMatchScene/0"), bare = r.real_ns("BM_RenderMatchScene/1");
  if (!std::isnan(ours) && !std::isnan(bare) && bare > 0) f.add("render.match_vs_bare_draw", ours / bare, "x");
  double calls = r.counter("BM_RenderMatchFrame/0", "draw_calls");
  if (!std::isnan(calls)) f.add("render.draw_calls_match", calls, "calls");
  double start = r.real_ns("BM_ClientStartToMenu/1");
  if (!std::isnan(start)) f.add("client.start_to_menu_ms", start / 1e6, "ms");
  double cold = r.real_ns("BM_ClientStartToMenu/0");
  if (!std::isnan(cold)) f.add("client.start_to_menu_cold_ms", cold / 1e6, "ms");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
