// hushwood: the game client. Opens a window on the main menu (or runs headless), owns the
// real clock, and keeps the room service reachable: unless a region settings file says
// otherwise every region resolves to the local server port, and when nothing holds that
// port at launch the client starts the room server inside itself, so the first instance
// on a machine hosts and later ones join it.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "apps/hushwood/asset_lookup.hpp"
#include "apps/hushwood/bot_processes.hpp"
#include "apps/hushwood/client_options.hpp"
#include "apps/hushwood/local_server.hpp"
#include "engine/ads/house_video.hpp"
#include "engine/automation/script_runner.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_system.hpp"
#include "frontend/frontend.hpp"
#include "game/bots/bot_player.hpp"
#include "game/core/pref_keys.hpp"
#include "game/scenes/register_scenes.hpp"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

hw::LogSink make_sink(const std::string& file_path, bool verbose) {
  std::shared_ptr<std::FILE> file;
  if (std::FILE* f = std::fopen(file_path.c_str(), "a")) file.reset(f, std::fclose);
  return [file, verbose](const hw::LogLine& l) {
    if (l.level >= hw::LogLevel::Warning || verbose)
      std::fprintf(stderr, "[%s] %s: %s\n", hw::to_string(l.level), l.category.c_str(), l.text.c_str());
    if (file) {
      std::fprintf(file.get(), "[%s] %s: %s\n", hw::to_string(l.level), l.category.c_str(), l.text.c_str());
      std::fflush(file.get());
    }
  };
}

}  // namespace

namespace {

int run_client(int argc, char** argv, bool& used_window) {
  using namespace hw;
  const Clock::time_point process_start = Clock::now();
  auto parsed = app::parse_client_options(argc, argv);
  if (!parsed) {
    std::fprintf(stderr, "hushwood: %s\n(see --help)\n", parsed.error().c_str());
    return 2;
  }
  app::ClientOptions opt = *parsed;
  if (opt.help) {
    std::fputs(app::client_usage(), stdout);
    return 0;
  }
  {
    std::error_code self_ec;
    app::AssetCandidates where{opt.assets_dir, std::filesystem::read_symlink("/proc/self/exe", self_ec).string(),
                               HW_INSTALLED_ASSETS_DIR, HW_SOURCE_ASSETS_DIR};
    app::AssetLookup found = app::find_assets_dir(where);
    if (found.dir.empty()) {
      std::fprintf(stderr, "hushwood: %s\n", found.error.c_str());
      return 1;
    }
    opt.assets_dir = found.dir;
  }
  if (opt.where) {
    std::printf("assets %s\ndata %s\n", opt.assets_dir.c_str(), opt.data_dir.c_str());
    return 0;
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  // ---- data folder: preference store and log ----
  std::error_code ec;
  std::filesystem::create_directories(opt.data_dir, ec);
  if (ec) {
    std::fprintf(stderr, "hushwood: cannot create the data folder %s: %s\n", opt.data_dir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  engine::WorldSettings ws;
  ws.name = "client";
  ws.prefs_path = (std::filesystem::path(opt.data_dir) / "prefs.bin").string();
  engine::World world(ws);
  if (!world.prefs_open_error().empty()) {
    std::fprintf(stderr,
                 "hushwood: the preference store cannot be opened: %s\n"
                 "Another Hushwood may be running with the same data folder; start this one with\n"
                 "--data-dir DIR to give it a folder of its own.\n",
                 world.prefs_open_error().c_str());
    return 1;
  }
  world.log().set_sink(make_sink((std::filesystem::path(opt.data_dir) / "hushwood.log").string(), opt.verbose));
  world.app().screen_width = opt.width;
  world.app().screen_height = opt.height;

  // ---- scripts are checked before anything starts ----
  std::unique_ptr<engine::automation::ScriptRunner> runner;
  if (!opt.script.empty()) {
    auto commands = engine::automation::load_script(opt.script);
    if (!commands) {
      std::fprintf(stderr, "hushwood: %s\n", commands.error().c_str());
      return 2;
    }
    runner = std::make_unique<engine::automation::ScriptRunner>(std::move(*commands));
    runner->output = [](const std::string& line) {
      std::fprintf(stdout, "%s\n", line.c_str());
      std::fflush(stdout);
    };
  }

  // ---- room service ----
  net::RegionTable regions = net::RegionTable::loopback_default();
  if (!opt.region_config.empty()) {
    std::ifstream f(opt.region_config);
    if (!f) {
      std::fprintf(stderr, "hushwood: cannot read the region settings file %s\n", opt.region_config.c_str());
      return 2;
    }
    std::stringstream text;
    text << f.rdbuf();
    auto table = net::RegionTable::parse(text.str());
    if (!table) {
      std::fprintf(stderr, "hushwood: %s: %s\n", opt.region_config.c_str(), table.error().c_str());
      return 2;
    }
    regions = std::move(*table);
  }
  app::LocalServer local_server(world.log());
  if (opt.embedded_server) local_server.ensure_for(regions, opt.embedded_bind);

  game::scenes::ScenesSettings scenes;
  scenes.assets_dir = opt.assets_dir;
  scenes.server.regions = regions;
  scenes.server.bind_address = opt.bind_address;
  scenes.lan_discovery_host = opt.lan_discovery_host;
  scenes.lan_discovery_port = opt.lan_discovery_port;
  scenes.server.bot = opt.bot;
  scenes.spatial_voice = !opt.flat_voice;
  // The room panel's "add bot": another of this program, in bot mode, for that room. A bot
  // does not start bots of its own.
  std::unique_ptr<app::BotProcesses> bots;
  if (!opt.bot) {
    std::error_code self_ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", self_ec);
    bots = std::make_unique<app::BotProcesses>(app::BotLaunch{
        self_ec ? std::string(argv[0]) : self.string(), opt.data_dir, opt.assets_dir,
        opt.region_config.empty() ? std::string() : std::filesystem::absolute(opt.region_config).string(),
        opt.bind_address});
    scenes.start_bot = [&bots, &world](const std::string& room) {
      return bots->start(room, game::keys::effective_region(world.prefs()));
    };
  }
  // A bundle is fetched only from an address the player gave; without one the menu shows
  // no bundle indicator.
  scenes.bundle_url = opt.bundle_url_set ? opt.bundle_url : std::string();
  // ---- rewarded video: the house video, under the build's key or the command line's ----
  {
    auto& ads = engine::ads::AdsSystem::of(world);
    engine::ads::HouseVideoSettings house;
    house.length_s = static_cast<float>(opt.house_video_s);
    ads.set_provider(std::make_unique<engine::ads::HouseVideoProvider>(house));
    ads.set_app_key(opt.ads_app_key);
  }
  game::register_scenes(world, scenes);
  if (!world.scenes().has(0)) {
    std::fprintf(stderr, "hushwood: no scene 0 (main menu) is registered\n");
    return 1;
  }

  // A WAV file as the microphone, before the window would give the device's.
  if (!opt.voice_wav.empty()) {
    auto mic = engine::voice::WavMicrophone::open(opt.voice_wav);
    if (!mic) {
      std::fprintf(stderr, "hushwood: %s\n", mic.error().c_str());
      return 2;
    }
    engine::voice::VoiceSystem::of(world).set_microphone(std::move(*mic));
  }

  // ---- window ----
  std::unique_ptr<frontend::Frontend> fe;
  if (!opt.headless) {
    frontend::FrontendSettings fs;
    fs.window.width = opt.width;
    fs.window.height = opt.height;
    fs.window.fullscreen = opt.fullscreen;
    fs.asset_dir = opt.assets_dir;
    auto opened = frontend::Frontend::open(fs, world.log());
    if (opened) (*opened)->attach(world);
    if (!opened) {
      std::fprintf(stderr, "hushwood: %s\n(use --headless to run without a window)\n", opened.error().c_str());
      return 1;
    }
    fe = std::move(*opened);
    used_window = true;
    if (runner) {
      runner->screenshot = [&](const std::string& path) { return fe->capture(world, path); };
      runner->measure_text = [&](const engine::ui::Text& t, const engine::Rect& box, float font_px) {
        return fe->measure_text(t, box, font_px);
      };
    }
  }

  std::unique_ptr<game::bots::BotPlayer> bot;
  if (opt.bot) {
    game::bots::BotSettings bs;
    // Bots started together must not walk in step: the seed mixes the process and the clock.
    bs.seed = static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
              static_cast<std::uint32_t>(Clock::now().time_since_epoch().count());
    bs.room = opt.bot_room;
    bs.region = opt.bot_region;
    bs.min_players = opt.bot_players;
    bs.chat_every_s = opt.bot_chat_every_s;
    bot = std::make_unique<game::bots::BotPlayer>(bs);
    bot->report = [](const std::string& line) {
      std::fprintf(stdout, "%s\n", line.c_str());
      std::fflush(stdout);
    };
    bot->prepare(world);
  }

  world.scenes().load(0);

  // ---- the frame loop: the app owns the clock ----
  Clock::time_point last = Clock::now();
  int frames = 0;
  bool reported_menu = false;
  int exit_code = 0;
  while (!g_stop && !world.app().quit_requested()) {
    Clock::time_point now = Clock::now();
    float dt = static_cast<float>(seconds_between(last, now));
    last = now;
    if (frames == 0) dt = 1.0f / 60.0f;

    if (fe && !fe->pump_events(world)) break;
    if (runner) runner->advance(world);
    if (bot) bot->step(world);
    world.step(dt);
    if (fe) fe->present(world, dt);
    ++frames;

    if (opt.report_startup && !reported_menu && world.scenes().active_index() == 0) {
      reported_menu = true;
      std::fprintf(stdout, "hushwood: first main-menu frame %.1f ms after start\n",
                   seconds_between(process_start, Clock::now()) * 1000.0);
      std::fflush(stdout);
    }
    if (!opt.screenshot.empty() && frames >= opt.screenshot_frames) {
      auto shot = fe->capture(world, opt.screenshot);
      if (!shot) {
        std::fprintf(stderr, "hushwood: %s\n", shot.error().c_str());
        exit_code = 1;
      }
      break;
    }
    if (runner && runner->finished() && (opt.headless || opt.quit_after_script)) break;

    // Pace: the target frame rate when one is set (vsync paces the window otherwise);
    // headless runs keep 60 frames a second so network timing stays real.
    int target = world.app().graphics.target_frame_rate;
    bool vsync_paces = fe && world.app().graphics.vsync_count > 0 && target <= 0;
    if (target <= 0 && opt.headless) target = 60;
    if (target > 0 && !vsync_paces) {
      auto due = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
      std::this_thread::sleep_until(due);
    }
  }
  if (runner && runner->errors() > 0) exit_code = 1;
  // Closing the window (or a quit) leaves the room for good: the others see the player go
  // at once, not a seat kept for a rejoin that will never come.
  {
    net::RoomClient& room = engine::NetworkSystem::of(world).client();
    if (room.in_room()) room.leave_room();
    room.disconnect();
  }
  world.flush_prefs();
  bots.reset();
  fe.reset();
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  bool used_window = false;
  int code = run_client(argc, argv, used_window);
  if (used_window) {
    // Everything of ours is gone by now. The GL driver's own threads keep allocations
    // that the leak checker of sanitizer builds would pin on us at exit, so a windowed
    // run ends here, past the exit handlers.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  }
  return code;
}
