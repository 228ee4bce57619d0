#pragma once
// The client's command line.
#include <string>

#include "base/expected.hpp"

namespace hw::app {

struct ClientOptions {
  bool help = false;
  bool headless = false;
  std::string data_dir;       // preference store and log; default under the user's data folder
  std::string assets_dir;     // levels, textures, sounds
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
};

hw::Expected<ClientOptions, std::string> parse_client_options(int argc, char** argv);
const char* client_usage();
// $XDG_DATA_HOME/hushwood, else ~/.local/share/hushwood, else ./hushwood-data.
std::string default_data_dir();

}  // namespace hw::app
