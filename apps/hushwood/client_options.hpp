#pragma once
// The client's command line.
#include <cstdint>
#include <string>

#include "base/expected.hpp"

namespace hw::app {

struct ClientOptions {
  bool help = false;
  bool headless = false;
  std::string data_dir;       // preference store and log; default under the user's data folder
  std::string assets_dir;     // levels, textures, sounds; empty: looked up (asset_lookup.hpp)
  bool where = false;         // print the folders in use and exit
  std::string region_config;  // region = host:port lines; empty: every region on the local port
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string screenshot;  // write the frame after `screenshot_frames` frames, then exit
  int screenshot_frames = 60;
  std::string script;
  bool quit_after_script = false;  // windowed runs keep going after the script unless told
  bool embedded_server = true;
  std::string embedded_bind = "127.0.0.1";
  // The main menu's downloadable bundle; none by default (nothing serves one locally).
  std::string bundle_url;
  bool bundle_url_set = false;  // else no bundle is fetched
  bool report_startup = false;
  bool verbose = false;
  // Bot player (game/bots/bot_player.hpp): plays the road itself and gives its seat to a
  // human who wants into a full room.
  bool bot = false;
  std::string bot_room;    // join this room by name (what the room panel's "add bot" passes)
  std::string bot_region;  // a bot plays in this region (the starting client's); empty: its own choice
  int bot_players = 2;     // as master, start the match once this many are in
  double bot_chat_every_s = 20;
  std::string bind_address;  // local IPv4 address to send from (127.x.y.z for local crowds)
  bool flat_voice = false;   // voice in the match is not placed at the speakers' avatars
  std::string voice_wav;     // a WAV file played as the microphone (tests, headless runs); empty: the device's
  // Rewarded video: the application key (the build's unless given; refused at start unless
  // 48 hexadecimal characters) and the length of the house video's countdown.
  std::string ads_app_key;
  double house_video_s = 15;
  // Where the LAN games screen asks; the broadcast address unless given (tests: loopback).
  std::string lan_discovery_host = "255.255.255.255";
  std::uint16_t lan_discovery_port = 5058;
};

hw::Expected<ClientOptions, std::string> parse_client_options(int argc, char** argv);
const char* client_usage();
// $XDG_DATA_HOME/hushwood, else ~/.local/share/hushwood, else ./hushwood-data.
std::string default_data_dir();

}  // namespace hw::app
