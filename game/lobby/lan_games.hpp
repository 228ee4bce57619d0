#pragma once
// The "LAN games" screen beside the room service's regions: it asks the local network who
// hosts Hushwood (net/lan_discovery.hpp), lists the answers with their rooms and ping, and a
// tap on one takes the player into the lobby of that server instead of the region's.
//
// The four regions stay what they are (a stored choice among fixed codes); a LAN game is a
// one-off choice that lasts until the player is back in the main menu (LanChoice).
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "net/lan_discovery.hpp"

namespace hw::game {

// The server the player picked on the LAN screen; empty: the region's server. Per world.
struct LanChoice {
  std::string address;  // "host:port" of the room service
  std::string name;
};

class LanGames : public engine::Component {
 public:
  engine::Ref<engine::GameObject> content;  // the list the rows go under
  std::string rowTemplate;                  // template name; the row carries a LanGameRow
  engine::Ref<engine::ui::Text> status;     // "searching" / "none found" / empty
  std::string appId = "hushwood";
  std::string destinationHost = "255.255.255.255";  // the broadcast address; tests: 127.0.0.1
  std::uint16_t destinationPort = net::kLanDiscoveryPort;
  float refreshSeconds = 3;  // asks again this often while the screen is open

  void Search();
  void Join(const net::LanServer& server);
  std::vector<net::LanServer> found() const;
  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void update() override;

 private:
  void show_rows();
  void show_status();
  std::unique_ptr<net::LanBrowser> browser_;
  double next_search_s_ = 0;
  double searched_s_ = 0;
  std::size_t shown_ = 0;  // rows in the list now
};

class LanGameRow : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;
  net::LanServer server;

  void SetUp(const net::LanServer& s);
  void OnClick();
  static void declare_methods(engine::MethodTable& t);
};

}  // namespace hw::game
