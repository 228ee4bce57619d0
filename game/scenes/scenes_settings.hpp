#pragma once
// Settings of the scenes, given once when the scenes are registered.
#include <string>

#include "game/bots/bot_invite.hpp"
#include "game/lobby/bundle_web_loader.hpp"
#include "net/room_client.hpp"

namespace hw::game::scenes {

struct ScenesSettings {
  // Folder holding levels/*.json.
  std::string assets_dir = "assets";
  // The room service: application identity, version, region table (the lobby sets the
  // fixed region from the stored choice).
  net::ClientSettings server;
  // Starts a bot player for a room (the room panel's "add bot"); empty hides the button.
  bots::StartBot start_bot;
  // The main menu's downloadable bundle; empty leaves the loader out of the scene.
  std::string bundle_url = kDefaultBundleUrl;
  std::string bundle_asset = "BundledObject";
  // Where the "LAN games" screen sends its discovery request: the broadcast address for
  // real, a loopback address in tests.
  std::string lan_discovery_host = "255.255.255.255";
  std::uint16_t lan_discovery_port = 5058;
  // Voice in the match plays at each speaker's avatar, fading with distance; false: flat,
  // every speaker as loud wherever it is.
  bool spatial_voice = true;
  // Screen size the layouts are made for, pixels.
  float reference_width = 1280, reference_height = 720;
};

}  // namespace hw::game::scenes
