#pragma once
// Phones that run the game's real scenes against one room server. GamePhones uses the
// in-process server of RoomFixture (exact, stepped together); the lobby connects through
// the world's LobbyConnection, which records the settings it was asked to use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/core/tags.hpp"
#include "game/lobby/launcher.hpp"
#include "game/lobby/lobby_connection.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/local_avatar.hpp"
#include "game/scenes/register_scenes.hpp"
#include "support/room.hpp"

namespace hw::game::testing {

inline std::string source_dir() {
  if (const char* d = std::getenv("HW_SOURCE_DIR")) return d;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
}

inline scenes::ScenesSettings test_scene_settings() {
  scenes::ScenesSettings s;
  s.assets_dir = source_dir() + "/assets";
  s.bundle_url.clear();  // no web request unless a test asks for one
  return s;
}

// ---- reading and working a phone's screen ----

inline engine::GameObject* find(test::Phone& p, std::string_view name) { return p->find(name); }

// Presses the active button of that name; false (and a test failure) when there is none.
inline bool press(test::Phone& p, std::string_view name) {
  engine::GameObject* o = p->find(name);
  auto* b = o ? o->get_component<engine::ui::Button>() : nullptr;
  if (!b) {
    ADD_FAILURE() << p->name() << ": no active button " << name;
    return false;
  }
  b->press();
  return true;
}

inline std::string label(test::Phone& p, std::string_view name) {
  engine::GameObject* o = p->find(name);
  auto* t = o ? o->get_component<engine::ui::Text>() : nullptr;
  return t ? t->text() : std::string("<no label ") + std::string(name) + ">";
}

inline bool shown(test::Phone& p, std::string_view name) { return p->find(name) != nullptr; }
inline int scene(test::Phone& p) { return p->scenes().active_index(); }
inline net::RoomClient& client(test::Phone& p) { return engine::NetworkSystem::of(p.world()).client(); }
inline Launcher* launcher(test::Phone& p) { return Launcher::Instance(p.world()); }

// The real main menu on a phone, its first frames run.
inline void open_menu(test::Phone& p) {
  register_scenes(p.world(), test_scene_settings());
  p->scenes().load(scene_index::kMenu);
  p.frames(3);
}

// From the menu into a solo match by its Solo button, with the real scenes and HUD: true
// once the match is the active scene and the local avatar stands in it.
inline bool start_solo_match(test::Phone& p) {
  register_scenes(p.world(), test_scene_settings());
  p->scenes().load(scene_index::kMenu);
  p.frames(2);
  if (!press(p, "SoloButton")) return false;
  for (int i = 0; i < 600 && scene(p) != scene_index::kMatch; ++i) p.frame();
  if (scene(p) != scene_index::kMatch) return false;
  for (int i = 0; i < 300 && !find_local_avatar(p.world()); ++i) p.frame();
  p.frames(5);
  return find_local_avatar(p.world()) != nullptr;
}

// Avatars on a phone: (owner actor, is mine) of every object tagged "Player".
struct AvatarView {
  int owner;
  int view_id;
  bool mine;
};
inline std::vector<AvatarView> avatars(test::Phone& p) {
  std::vector<AvatarView> out;
  for (engine::GameObject* o : p->find_all_with_tag(tags::kPlayer))
    if (auto* v = o->get_component<engine::NetworkView>()) out.push_back({v->owner_actor(), v->view_id, v->is_mine()});
  return out;
}

class GamePhones {
 public:
  GamePhones() = default;
  explicit GamePhones(services::RoomServerSettings server) : room(1.0f / 60.0f, std::move(server)) {}
  test::RoomFixture room;
  std::map<std::string, net::ClientSettings> asked;  // what each lobby connected with

  // A phone with the game's scenes, not yet in any scene; `setup` runs before scenes load.
  test::Phone& phone(const std::string& nick, const std::function<void(engine::World&)>& setup = {}) {
    test::Phone& p = room.add_idle_phone(nick);
    engine::World& w = p.world();
    register_scenes(w, settings);
    w.shared<LobbyConnection>().connect = [this, nick](net::RoomClient& c, const net::ClientSettings& s) {
      asked[nick] = s;
      net::ClientSettings cs = s;
      cs.nickname = nick;
      cs.address = "inproc";
      return c.connect_with(room.hub().client(nick), cs);
    };
    client(p).set_nickname(nick);
    if (setup) setup(w);
    return p;
  }

  // A phone that has loaded scene `index` (one frame run).
  test::Phone& phone_in(const std::string& nick, int index, const std::function<void(engine::World&)>& setup = {}) {
    test::Phone& p = phone(nick, setup);
    p->scenes().load(index);
    room.frame();
    return p;
  }

  // A phone in the lobby, connected and browsing ("findroom").
  test::Phone& browsing(const std::string& nick, const std::function<void(engine::World&)>& setup = {}) {
    test::Phone& p = phone_in(nick, 1, setup);
    EXPECT_TRUE(room.run_until([&] { return shown(p, "findroom"); })) << nick << " did not reach the room list";
    return p;
  }

  bool run_until(const std::function<bool()>& done, double max_s = 5.0) { return room.run_until(done, max_s); }

  scenes::ScenesSettings settings = test_scene_settings();
};

}  // namespace hw::game::testing
