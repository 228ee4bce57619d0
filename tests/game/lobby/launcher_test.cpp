#include <gtest/gtest.h>

#include <regex>

#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/lobby_texts.hpp"
#include "game/lobby/menu.hpp"
#include "game/lobby/random.hpp"
#include "game/lobby/room_list_item.hpp"

namespace hw::game {
namespace {

using testing::GamePhones;
using testing::label;
using testing::launcher;
using testing::press;
using testing::shown;

// Counts the line for any region, so together with a count of one exact line it shows that no
// second region was announced.
int connecting_lines(test::Phone& p) {
  int n = 0;
  for (const auto& l : p.log().captured())
    if (l.text.rfind("Connecting to ", 0) == 0) ++n;
  return n;
}

TEST(Lobby, StoredRegionChoosesTheFixedRegionAndItsLogLine) {
  struct Case {
    std::optional<std::string> stored;  // nothing: key absent
    std::string region;                 // the region the lobby connects with
    std::string line;                   // empty: no connecting line at all
  };
  // An empty stored value acts like an absent one and gives "eu", not the settings' region.
  // Matching is case-sensitive, which is why "EU" counts as unknown.
  const Case cases[] = {
      {std::nullopt, "eu", "Connecting to EU region"},
      {"", "eu", "Connecting to EU region"},
      {"eu", "eu", "Connecting to EU region"},
      {"ru", "ru", "Connecting to RU region"},
      {"us", "us", "Connecting to USA region"},
      {"asia", "asia", "Connecting to ASIA region"},
      // Unknown: the settings' own region (here "us"), and nothing logged.
      {"mars", "us", ""},
      {"EU", "us", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<absent>"));
    GamePhones g;
    // Differs from the "eu" default, so the two fallbacks can be told apart. It must be set before
    // browsing(), which registers the scenes with these settings.
    g.settings.server.region = "us";
    test::Phone& p = g.browsing("ann", [&](engine::World& w) {
      if (c.stored) keys::set(w.prefs(), keys::kRegion, *c.stored);
    });
    // The fixture records the settings before it swaps in its own nickname and address, so this is
    // what the lobby itself asked for.
    EXPECT_EQ(g.asked["ann"].region, c.region);
    if (c.line.empty()) {
      EXPECT_EQ(connecting_lines(p), 0);
    } else {
      EXPECT_EQ(p.log().count(c.line), 1);
      EXPECT_EQ(connecting_lines(p), 1);
    }
    EXPECT_TRUE(p.log().contains("Joined Lobby"));
  }
}

// Rows currently under the room list (destroyed rows go at the end of the frame).
std::vector<std::string> rows(test::Phone& p) {
  // Texts are collected in child order, so comparing the result also checks how the list is
  // sorted.
  std::vector<std::string> out;
  engine::GameObject* content = launcher(p)->roomListContent.get();
  for (engine::Transform* t : content->transform().children())
    if (!t->game_object().destroy_pending())
      if (auto* item = t->game_object().get_component<RoomListItem>()) out.push_back(item->text->text());
  return out;
}

// Feeds updates straight to the launcher's listener interface, so the test controls each one
// exactly without other phones creating rooms.
TEST(Lobby, RoomListUpdatesRemoveAndReplaceCachedRooms) {
  GamePhones g;
  test::Phone& p = g.browsing("ann");
  Launcher* l = launcher(p);
  auto entry = [](std::string name, int count, bool removed = false) {
    net::RoomListEntry e;
    e.name = std::move(name);
    e.players = static_cast<std::uint8_t>(count);
    e.max_players = 4;
    e.removed = removed;
    return e;
  };
  struct Step {
    std::vector<net::RoomListEntry> update;
    std::vector<std::string> rows;
    int count_of_first;  // player count cached for the first listed row
  };
  // The steps build on each other, since the cache is kept between them. In the last one "33333"
  // arrives first but is listed after "22222", so rows follow the names and not the order of
  // arrival.
  const Step steps[] = {
      {{entry("11111", 1), entry("22222", 2)}, {"11111", "22222"}, 1},
      // A repeated room replaces its entry: still listed once.
      {{entry("11111", 3)}, {"11111", "22222"}, 3},
      // A removed room drops its row; an unknown removal changes nothing.
      {{entry("11111", 0, true), entry("99999", 0, true)}, {"22222"}, 2},
      {{entry("33333", 1), entry("22222", 2)}, {"22222", "33333"}, 2},
  };
  for (const Step& s : steps) {
    static_cast<net::RoomListener&>(*l).on_room_list_update(s.update);
    EXPECT_EQ(rows(p), s.rows);
    auto& cache = Launcher::cachedRoomList(p.world());
    ASSERT_EQ(cache.size(), s.rows.size());
    // at() throws for a missing key, so this also checks that the first row's name is in the
    // cache.
    EXPECT_EQ(cache.at(s.rows[0]).players, s.count_of_first);
    // Lets rows marked for destruction really go before the next update.
    g.room.frame();
  }
}

TEST(Lobby, CreatedRoomsHaveFiveDigitNamesAndTheMasterAloneSeesStart) {
  GamePhones g;
  test::Phone& a = g.browsing("ann");
  test::Phone& b = g.browsing("bob");
  ASSERT_TRUE(press(a, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(a, "room"); }));
  std::string name = label(a, "RoomName");
  EXPECT_TRUE(std::regex_match(name, std::regex("[1-9][0-9]{4}"))) << name;
  EXPECT_EQ(label(a, "Players"), "Игроков: 1/4");
  EXPECT_TRUE(shown(a, "StartGameButton"));

  // bob sees it listed and joins from the list.
  ASSERT_TRUE(g.run_until([&] { return rows(b) == std::vector<std::string>{name}; }));
  launcher(b)->roomListContent->transform().child(0)->game_object().get_component<RoomListItem>()->OnClick();
  EXPECT_TRUE(shown(b, "loading"));
  ASSERT_TRUE(g.run_until([&] { return shown(b, "room"); }));
  EXPECT_FALSE(shown(b, "StartGameButton"));
  ASSERT_TRUE(
      g.run_until([&] { return label(a, "Players") == "Игроков: 2/4" && label(b, "Players") == "Игроков: 2/4"; }));
  EXPECT_TRUE(Launcher::cachedRoomList(b.world()).empty());
}

// The upper bound is exclusive: draws run from 10000 to 99998, and 99999 must not appear.
TEST(Lobby, RoomNamesStayWithinFiveDigits) {
  engine::World w;
  for (int i = 0; i < 2000; ++i) {
    int n = random_range(w, 10000, 99999);
    ASSERT_GE(n, 10000);
    ASSERT_LT(n, 99999);
  }
}

TEST(Lobby, FailedJoinShowsTheTwoLinesOfTheStoredLanguage) {
  struct Case {
    std::optional<std::string> language;
    std::string line1, line2;  // empty: the labels keep their old text
  };
  const Case cases[] = {
      {std::nullopt, "Такого идентификатора комнаты не существует",
       "Убедитесь, что в настройках игры установлен одинаковый регион"},
      {"Ru", "Такого идентификатора комнаты не существует",
       "Убедитесь, что в настройках игры установлен одинаковый регион"},
      {"Eng", "No such room ID exists", "Make sure the game settings are set to the same region"},
      {"Por", "Não existe esse ID de sala",
       "Certifique-se de que as configurações do jogo estejam definidas para a mesma região."},
      {"Ukr", "Такого ідентифікатора кімнати немає", "Переконайтеся, що в настройках гри вказано однаковий регіон."},
      {"Deu", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language.value_or("<absent>"));
    GamePhones g;
    test::Phone& p = g.browsing("ann", [&](engine::World& w) {
      if (c.language) keys::set(w.prefs(), keys::kLanguage, *c.language);
    });
    // Marker texts make an untouched label recognisable. For "Deu", which has no translation, both
    // must still be there after the failure.
    launcher(p)->errorText->set_text("old 1");
    launcher(p)->errorText2->set_text("old 2");
    ASSERT_TRUE(press(p, "GameWithFrButton"));
    ASSERT_TRUE(shown(p, "create room"));
    // Each case has a fresh server on which nobody has created a room, so joining this name has to
    // fail.
    launcher(p)->roomNameInputField->set_text("55555");
    ASSERT_TRUE(press(p, "JoinButton"));
    ASSERT_TRUE(g.run_until([&] { return shown(p, "error"); }));
    EXPECT_EQ(launcher(p)->errorText->text(), c.line1.empty() ? "old 1" : c.line1);
    EXPECT_EQ(launcher(p)->errorText2->text(), c.line2.empty() ? "old 2" : c.line2);
    // The panel's button leads back to the list.
    ASSERT_TRUE(press(p, "ErrorOkButton"));
    EXPECT_TRUE(shown(p, "findroom"));
  }
}

// Cluster mode: the servers' shared room list went away while the player browsed it.
TEST(Lobby, ALostRoomListShowsItsTwoLinesOnTheErrorPanel) {
  GamePhones g;
  test::Phone& p = g.browsing("ann", [](engine::World& w) { keys::set(w.prefs(), keys::kLanguage, "Eng"); });
  g.room.set_directory_available(false);
  ASSERT_TRUE(g.run_until([&] { return shown(p, "error"); }));
  EXPECT_EQ(launcher(p)->errorText->text(), "The room list is unavailable right now");
  EXPECT_EQ(launcher(p)->errorText2->text(), "Games under way go on; try again in a moment");
  g.room.set_directory_available(true);
  ASSERT_TRUE(press(p, "ErrorOkButton"));
  EXPECT_TRUE(shown(p, "findroom"));
  g.room.run(0.5);
  EXPECT_FALSE(shown(p, "error")) << "its return says nothing";
}

TEST(Lobby, HiddenOptionsStayHiddenForTheNextCreateAfterAFailure) {
  GamePhones g;
  // Same seed: carl's hidden create draws the name bob already uses.
  auto seed = [](engine::World& w) { w.shared<GameRandom>().engine.seed(7); };
  test::Phone& bob = g.browsing("bob", seed);
  test::Phone& carl = g.browsing("carl", seed);
  test::Phone& dora = g.browsing("dora");
  ASSERT_TRUE(press(bob, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(bob, "room"); }));
  std::string taken = label(bob, "RoomName");

  ASSERT_TRUE(press(carl, "GameWithFrButton"));
  ASSERT_TRUE(press(carl, "CreateRoomCloseButton"));
  EXPECT_EQ(launcher(carl)->roomNameInputField->text(), taken);
  ASSERT_TRUE(g.run_until([&] { return shown(carl, "error"); }));
  EXPECT_EQ(launcher(carl)->errorText->text().rfind("Room Creation Failed: ", 0), 0u)
      << launcher(carl)->errorText->text();
  EXPECT_GT(launcher(carl)->errorText->text().size(), std::string("Room Creation Failed: ").size());

  ASSERT_TRUE(press(carl, "ErrorOkButton"));
  ASSERT_TRUE(press(carl, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(carl, "room"); }));
  std::string hidden = label(carl, "RoomName");
  EXPECT_NE(hidden, taken);
  g.room.run(0.5);
  EXPECT_EQ(rows(dora), std::vector<std::string>{taken}) << "the second create is hidden too";

  // Hidden rooms are still joinable by their typed name.
  ASSERT_TRUE(press(dora, "GameWithFrButton"));
  launcher(dora)->roomNameInputField->set_text(hidden);
  ASSERT_TRUE(press(dora, "JoinButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(dora, "room") && label(dora, "RoomName") == hidden; }));
}

TEST(Lobby, RandomSearchRetriesEverySecondUntilARoomIsJoined) {
  GamePhones g;
  test::Phone& a = g.browsing("ann");
  test::Phone& b = g.browsing("bob");
  // Drops earlier lines so that the counts below belong to this search alone.
  a.log().clear_captured();
  ASSERT_TRUE(press(a, "RandomButton"));
  EXPECT_TRUE(shown(a, "findsroom"));
  // Stops midway between two tries: they fall at 0, 1 and 2 s, and the next would come at 3 s.
  g.room.run(2.5);
  EXPECT_EQ(a.log().count("z"), 3) << "at once, then after 1 s and 2 s";
  EXPECT_TRUE(shown(a, "findsroom")) << "a failed random join is silent";

  ASSERT_TRUE(press(b, "CreateRoomButton"));
  // Two seconds cover at least one full retry interval after bob's room exists.
  ASSERT_TRUE(g.run_until([&] { return shown(a, "room"); }, 2.0));
  EXPECT_EQ(label(a, "RoomName"), label(b, "RoomName"));
  int tries = a.log().count("z");
  // Long enough for two more tries if the search were still running.
  g.room.run(2.0);
  EXPECT_EQ(a.log().count("z"), tries) << "joining stops the search";
}

TEST(Lobby, CancelledSearchStopsTryingAndReturnsToTheList) {
  GamePhones g;
  test::Phone& a = g.browsing("ann");
  ASSERT_TRUE(press(a, "RandomButton"));
  // Cancels between the first try and the second, while the next one is still pending.
  g.room.run(0.5);
  ASSERT_TRUE(press(a, "CancelSearchButton"));
  EXPECT_TRUE(shown(a, "findroom"));
  int tries = a.log().count("z");
  g.room.run(2.0);
  EXPECT_EQ(a.log().count("z"), tries);
}

TEST(Lobby, MenuManagerOpensOneNamedPanel) {
  GamePhones g;
  test::Phone& p = g.browsing("ann");
  MenuManager* mm = MenuManager::Instance(p.world());
  ASSERT_NE(mm, nullptr);
  // Returns every open panel, so a comparison with one name shows both that it is open and that
  // the others are closed.
  auto open_names = [&] {
    std::vector<std::string> out;
    for (auto& m : mm->menus)
      if (m && m->open) out.push_back(m->menuName);
    return out;
  };
  ASSERT_EQ(mm->menus.size(), 7u);
  // An explicit string selects the overload that looks a panel up by name; the next call passes
  // the panel object itself.
  mm->OpenMenu(std::string("error"));
  EXPECT_EQ(open_names(), std::vector<std::string>{"error"});
  mm->OpenMenu(*mm->menus[0]);
  EXPECT_EQ(open_names(), std::vector<std::string>{"loading"});
  // An unknown name still closes the panel that was open, which leaves none showing.
  mm->OpenMenu(std::string("no such panel"));
  EXPECT_TRUE(open_names().empty());
  EXPECT_FALSE(shown(p, "loading"));
}

}  // namespace
}  // namespace hw::game
