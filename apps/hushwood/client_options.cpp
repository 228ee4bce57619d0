#include "apps/hushwood/client_options.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

#ifndef HW_ADS_APP_KEY
#define HW_ADS_APP_KEY ""
#endif

namespace hw::app {

const char* client_usage() {
  return "usage: hushwood [options]\n"
         "  --headless               no window, sound or drawing (scripts, bots, servers of tests)\n"
         "  --data-dir DIR           preference store and log (default $XDG_DATA_HOME/hushwood)\n"
         "  --assets DIR             game data folder (default: ../share/hushwood beside the program,\n"
         "                           then the install prefix's share/hushwood)\n"
         "  --where                  print the game data and data folders in use, then exit\n"
         "  --region-config FILE     region = host:port lines (default: every region on 127.0.0.1:5055)\n"
         "  --size WxH               window size in pixels (default 1280x720)\n"
         "  --fullscreen             start in full screen (F11 or Alt+Enter toggles)\n"
         "  --screenshot FILE        write the frame to FILE (PNG) after --frames N frames, then exit\n"
         "  --frames N               frames before the screenshot (default 60)\n"
         "  --script FILE            run an automation script (docs/automation.md)\n"
         "  --quit-after-script      windowed: exit when the script ends (headless always does)\n"
         "  --no-embedded-server     never start the room server inside the client\n"
         "  --embedded-bind ADDRESS  where the embedded server listens (default 127.0.0.1; 0.0.0.0 for LAN)\n"
         "  --bundle-url URL         where the main menu fetches its asset bundle (default and \"\": none)\n"
         "  --report-startup         print the time from start to the first main-menu frame\n"
         "  --verbose                print information lines of the log too\n"
         "  --bot                    play by itself: join or create a room, start as master, walk, chat\n"
         "  --bot-room NAME          a bot joins this room instead of a random one\n"
         "  --bot-region CODE        a bot plays in this region (eu, ru, us, asia)\n"
         "  --bot-players N          a master bot starts the match with N players in (default 2)\n"
         "  --bot-chat-every S       a bot says a line about every S seconds in a match (default 20; 0: never)\n"
         "  --bind ADDRESS           local IPv4 address the client sends from (e.g. 127.0.0.7)\n"
         "  --voice-wav FILE         play this WAV file as the microphone (16-bit PCM; looped)\n"
         "  --flat-voice             voice in the match plays flat, not at the speakers' avatars\n"
         "  --lan-discovery HOST:PORT  where the LAN games screen asks (default 255.255.255.255:5058)\n"
         "  --ads-app-key KEY        rewarded-video application key, 48 hexadecimal characters (default: the build's)\n"
         "  --house-video-seconds S  length of the house video's countdown (default 15)\n";
}

// An empty variable counts as unset; otherwise an empty XDG_DATA_HOME would give "/hushwood" at
// the file system root. With only HOME=/home/user the result is /home/user/.local/share/hushwood.
// The last fallback is relative to the working directory.
std::string default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/hushwood";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/hushwood";
  return "hushwood-data";
}

namespace {

// Succeeds only if the number uses up all of s. On trailing text, as in "60fps", out has already
// been set to 60, so callers must drop the result on false.
bool parse_int(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

hw::Expected<ClientOptions, std::string> parse_client_options(int argc, char** argv) {
  ClientOptions o;
  o.ads_app_key = HW_ADS_APP_KEY;
  bool frames_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&]() -> hw::Expected<std::string_view, std::string> {
      if (i + 1 >= argc) return hw::Unexpected(std::string(a) + " needs a value");
      return std::string_view(argv[++i]);
    };
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--where") o.where = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--quit-after-script") o.quit_after_script = true;
    else if (a == "--no-embedded-server") o.embedded_server = false;
    else if (a == "--report-startup") o.report_startup = true;
    else if (a == "--verbose") o.verbose = true;
    else if (a == "--bot") o.bot = true;
    else if (a == "--flat-voice") o.flat_voice = true;
    else if (a == "--data-dir" || a == "--assets" || a == "--region-config" || a == "--screenshot" || a == "--script" ||
             a == "--embedded-bind" || a == "--bundle-url" || a == "--size" || a == "--frames" || a == "--bot-room" ||
             a == "--bot-region" || a == "--bot-players" || a == "--bot-chat-every" || a == "--bind" ||
             a == "--voice-wav" || a == "--ads-app-key" || a == "--house-video-seconds" || a == "--lan-discovery") {
      auto v = value();
      if (!v) return hw::Unexpected(v.error());
      std::string s(*v);
      // An empty bundle address is how the player says "no bundle".
      if (s.empty() && a != "--bundle-url") return hw::Unexpected(std::string(a) + " needs a value");
      if (a == "--data-dir") o.data_dir = s;
      else if (a == "--assets") o.assets_dir = s;
      else if (a == "--region-config") o.region_config = s;
      else if (a == "--screenshot") o.screenshot = s;
      else if (a == "--script") o.script = s;
      else if (a == "--embedded-bind") o.embedded_bind = s;
      else if (a == "--bot-room") o.bot_room = s;
      else if (a == "--bot-region") o.bot_region = s;
      else if (a == "--bind") o.bind_address = s;
      else if (a == "--voice-wav") o.voice_wav = s;
      else if (a == "--ads-app-key") o.ads_app_key = s;
      else if (a == "--house-video-seconds") {
        char* end = nullptr;
        o.house_video_s = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size() || !(o.house_video_s >= 1 && o.house_video_s <= 600))
          return hw::Unexpected("--house-video-seconds needs seconds from 1 to 600, not '" + s + "'");
      } else if (a == "--lan-discovery") {
        auto colon = s.rfind(':');
        int port = 0;
        if (colon == std::string::npos || colon == 0 || !parse_int(std::string_view(s).substr(colon + 1), port) ||
            port < 1 || port > 65535)
          return hw::Unexpected("--lan-discovery needs HOST:PORT, not '" + s + "'");
        o.lan_discovery_host = s.substr(0, colon);
        o.lan_discovery_port = static_cast<std::uint16_t>(port);
      } else if (a == "--bot-players") {
        if (!parse_int(s, o.bot_players) || o.bot_players < 1 || o.bot_players > 16)
          return hw::Unexpected("--bot-players needs a whole number from 1 to 16, not '" + s + "'");
      } else if (a == "--bot-chat-every") {
        char* end = nullptr;
        o.bot_chat_every_s = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size() || !(o.bot_chat_every_s >= 0))
          return hw::Unexpected("--bot-chat-every needs seconds (0 or more), not '" + s + "'");
      } else if (a == "--bundle-url") {
        o.bundle_url = s;
        o.bundle_url_set = true;
      } else if (a == "--frames") {
        if (!parse_int(s, o.screenshot_frames) || o.screenshot_frames < 1)
          return hw::Unexpected("--frames needs a whole number of at least 1, not '" + s + "'");
        frames_given = true;
      } else {
        auto x = s.find('x');
        if (x == std::string::npos || !parse_int(std::string_view(s).substr(0, x), o.width) ||
            !parse_int(std::string_view(s).substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
            o.width > 16384 || o.height > 16384)
          return hw::Unexpected("--size needs WIDTHxHEIGHT in pixels (64 to 16384), not '" + s + "'");
      }
    } else {
      return hw::Unexpected("unknown option " + std::string(a));
    }
  }
  if (o.data_dir.empty()) o.data_dir = default_data_dir();
  if (!o.screenshot.empty() && o.headless) return hw::Unexpected("--screenshot needs a window (drop --headless)");
  if ((!o.bot_room.empty() || o.bot_players != 2) && !o.bot)
    return hw::Unexpected("--bot-room and --bot-players go with --bot");
  if (frames_given && o.screenshot.empty()) return hw::Unexpected("--frames goes with --screenshot");
  return o;
}

}  // namespace hw::app
