// A bot world plays the road on the room fixture: main menu, a room, the match started by
// the master bot, and its avatar walking the navigation surface under the movement keys.
#include "game/bots/bot_player.hpp"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>

#include "engine/nav/nav_surface.hpp"
#include "game/core/pref_keys.hpp"
#include "game/death/diepanel.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/local_avatar.hpp"

namespace hw::game {
namespace {

using engine::Vec3;

TEST(BotPlayer, TwoBotWorldsMeetStartTheMatchAndWalkTheNavigationSurface) {
  testing::GamePhones g;
  struct Seat {
    test::Phone* phone;
    std::unique_ptr<bots::BotPlayer> bot;
    std::vector<std::string> said;
  };
  std::vector<Seat> seats;
  for (int i = 0; i < 2; ++i) {
    test::Phone& p = g.phone(i == 0 ? "a" : "b");
    bots::BotSettings s;
    s.seed = 11 + static_cast<std::uint32_t>(i);
    s.chat_every_s = 4;
    // The first gives up searching soon and makes the room; the second waits longer.
    s.search_patience_s = i == 0 ? 1 : 30;
    seats.push_back({&p, std::make_unique<bots::BotPlayer>(s), {}});
  }
  for (Seat& s : seats) {
    Seat* me = &s;
    s.phone->log().set_capture(true);
    s.bot->report = [me](const std::string& line) { me->said.push_back(line); };
    s.bot->prepare(s.phone->world());
    s.phone->world().scenes().load(scene_index::kMenu);
  }
  auto frame = [&] {
    for (Seat& s : seats) s.bot->step(s.phone->world());
    g.room.frame();
  };
  auto run_until = [&](const std::function<bool()>& done, double max_s) {
    for (int n = 0; n < static_cast<int>(max_s * 60); ++n) {
      if (done()) return true;
      frame();
    }
    return done();
  };
  auto said = [](const Seat& s, const std::string& what) {
    for (const auto& l : s.said)
      if (l.find(what) != std::string::npos) return true;
    return false;
  };
  auto trail = [&] {
    std::string t = "t=" + std::to_string(seats[0].phone->world().time().unscaled_time()) + "\n";
    for (const auto& l : seats[0].phone->log().captured())
      if (l.level >= LogLevel::Warning) t += l.category + ": " + l.text + "\n";
    for (const Seat& s : seats)
      for (const auto& l : s.said) t += s.phone->world().name() + " " + l + "\n";
    return t;
  };

  ASSERT_TRUE(run_until(
      [&] {
        return testing::scene(*seats[0].phone) == scene_index::kMatch &&
               testing::scene(*seats[1].phone) == scene_index::kMatch;
      },
      90))
      << trail();
  EXPECT_TRUE(said(seats[0], "as master")) << trail();
  EXPECT_TRUE(said(seats[0], "starting the match with 2 players")) << trail();
  EXPECT_EQ(testing::client(*seats[0].phone).current_room()->name,
            testing::client(*seats[1].phone).current_room()->name);

  // Walking: steps a frame can make, never a jump, and on the surface the level bakes.
  // The one move that is not a step: a road through a chance zone may draw a revival, which
  // puts the living avatar at once at the stored place of death (the origin when it never
  // died). Such a frame must land there, and walking is measured on from it.
  engine::World& w = seats[0].phone->world();
  ASSERT_TRUE(run_until([&] { return find_local_avatar(w) && engine::NavSurface::of(w).baked(); }, 10)) << trail();
  Vec3 start = find_local_avatar(w)->transform().position();
  float farthest = 0, largest_step = 0;
  Vec3 last = start;
  for (int n = 0; n < 60 * 12; ++n) {
    auto revived = [&] {
      engine::GameObject* avatar = find_local_avatar(w);
      diepanel* panel = avatar ? avatar->get_component<diepanel>() : nullptr;
      return panel && panel->vozrd;
    };
    bool revived_before = revived();
    frame();
    engine::GameObject* avatar = find_local_avatar(w);
    ASSERT_NE(avatar, nullptr);
    Vec3 at = avatar->transform().position();
    if (!revived_before && revived()) {
      const auto& prefs = w.prefs();
      Vec3 place(keys::get(prefs, keys::kPosX), 0, keys::get(prefs, keys::kPosZ));
      EXPECT_LT(glm::length(Vec3(at.x, 0, at.z) - place), 0.5f) << "a revival puts the avatar at the stored place";
      start = last = at;
      continue;
    }
    largest_step = std::max(largest_step, glm::length(at - last));
    farthest = std::max(farthest, glm::length(Vec3(at.x - start.x, 0, at.z - start.z)));
    last = at;
  }
  EXPECT_GT(farthest, 3.0f) << trail();
  EXPECT_GT(seats[0].bot->walked_m(), 10.0f);
  EXPECT_LT(largest_step, 0.5f) << "the avatar jumped rather than walked";
  auto on_surface = engine::NavSurface::of(w).sample_position(last, 1.5f);
  ASSERT_TRUE(on_surface.has_value()) << "ended off the navigation surface at " << last.x << " " << last.y << " "
                                      << last.z;
  EXPECT_LT(glm::length(Vec3(on_surface->position.x - last.x, 0, on_surface->position.z - last.z)), 0.6f);
  EXPECT_GT(seats[0].bot->lines_sent() + seats[1].bot->lines_sent(), 0) << trail();
}

}  // namespace
}  // namespace hw::game
