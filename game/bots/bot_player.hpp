#pragma once
// BotPlayer: a player without a person. It plays through the same doors a person does: it
// taps the menu's and lobby's buttons at their place on the screen (hit testing, as a
// finger would), holds the movement keys the keyboard and the on-screen stick drive, and
// sends room chat through the match's ChatManager. The app calls step() before each world
// step.
//
// Road: main menu -> lobby -> a random room, or a room of its own when none takes it within
// its patience -> as master, starts the match once `min_players` are in -> in the match it
// walks to random points of the navigation surface and now and then says a short line.
// Back in the menu (the match ended, or its seat went to a human) it starts over.
// Picking items up waits for the equipment; the bot does not try it yet.
//
// Status lines ("bot: ...") go to `report`, once per change, for tests and operators.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine {
class World;
}

namespace hw::game::bots {

struct BotSettings {
  std::uint32_t seed = 1;
  int min_players = 2;           // the master bot starts the match with this many in the room
  double start_anyway_s = 45;    // or with two or more once it has waited this long
  double search_patience_s = 6;  // random search this long (plus a seeded spread) before creating
  std::string room;              // join this room by name instead of a random one; out of it, quit
  std::string region;            // play in this region (stored as the player's choice); empty: as stored
  double chat_every_s = 20;      // about this often a short line in the match chat; 0: never
};

class BotPlayer {
 public:
  explicit BotPlayer(BotSettings settings);

  std::function<void(const std::string&)> report;

  // The first-start choices (language, nickname) a person makes once; call before the
  // main menu loads.
  void prepare(engine::World& world);

  void step(engine::World& world);

  // For tests: how far the avatar walked in the match so far (metres on the floor plane).
  float walked_m() const { return walked_m_; }
  int lines_sent() const { return lines_sent_; }

 private:
  enum class Phase { Menu, Lobby, Searching, InRoom, Match };
  void say(const std::string& line);
  // Taps the centre of a named element when the pointer reaches it there; false otherwise.
  bool tap(engine::World& world, const std::string& name);
  void release_keys(engine::World& world);
  void walk(engine::World& world);
  void chat(engine::World& world);

  BotSettings settings_;
  std::mt19937 rng_;
  Phase phase_ = Phase::Menu;
  int scene_ = -2;
  double phase_since_ = 0;
  double next_action_ = 0;
  bool finger_down_ = false;
  engine::Vec2 finger_at_{0, 0};
  std::string last_report_;
  // Walking.
  std::vector<engine::Vec3> corners_;
  std::size_t corner_ = 0;
  double repath_at_ = 0;
  double stuck_check_at_ = 0;
  engine::Vec3 stuck_from_{0, 0, 0};
  std::optional<engine::Vec3> last_pos_;
  float walked_m_ = 0;
  std::vector<std::string> held_;
  double next_chat_ = 0;
  int lines_sent_ = 0;
  bool was_in_room_ = false;
  double patience_ = 0;  // this search's, drawn when it starts
  double lonely_s_ = 0;  // how long a master bot waits alone before it looks again
};

}  // namespace hw::game::bots
