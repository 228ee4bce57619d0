// Bot players give their seat up: a human who wants into a full room gets a bot's place,
// the bot hears that it left, the others see it go. Bots never push out bots or humans.
#include "inproc_fixture.hpp"

namespace hw::services::testing {
namespace {

using net::code::kNoRandomMatch;
using net::code::kRoomFull;

class BotSeat : public InProcRoom {};

TEST_F(BotSeat, AHumanJoiningAFullRoomTakesTheBotsSeat) {
  Client& host = client("host", "127.0.1.1");
  Client& bot = client("bot", "127.0.1.2", /*bot=*/true);
  RoomOptions two;
  two.max_players = 2;
  ASSERT_TRUE(gather({&host, &bot}, "30003", two));

  // Another bot finds the room full: bots never push each other out.
  Client& bot2 = client("bot2", "127.0.1.3", true);
  bot2.client.join_room("30003");
  ASSERT_TRUE(run_until([&] { return bot2.rec.has("join_failed " + std::to_string(kRoomFull)); }));
  bot2.client.join_random_room();
  ASSERT_TRUE(run_until([&] { return bot2.rec.has("random_failed " + std::to_string(kNoRandomMatch)); }));
  EXPECT_TRUE(bot.client.in_room());

  // A human by name: in, and the bot is out.
  Client& human = client("human", "127.0.1.4");
  human.client.join_room("30003");
  ASSERT_TRUE(run_until([&] { return human.client.in_room() && bot.rec.has("left_room"); }));
  EXPECT_FALSE(bot.client.in_room());
  EXPECT_EQ(bot.client.state(), ClientState::ConnectedToMaster);
  EXPECT_TRUE(run_until([&] { return host.rec.has("left 2"); }));
  EXPECT_EQ(host.client.players().size(), 2u);
  EXPECT_TRUE(logged("seat handed over"));

  // With only humans in the room, a human still hears "full".
  Client& late = client("late", "127.0.1.5");
  late.client.join_room("30003");
  ASSERT_TRUE(run_until([&] { return late.rec.has("join_failed " + std::to_string(kRoomFull)); }));
  EXPECT_TRUE(human.client.in_room());
}

TEST_F(BotSeat, ARandomJoinTakesABotsSeatOnlyWhenNoRoomHasSpace) {
  Client& host = client("host", "127.0.2.1");
  Client& bot = client("bot", "127.0.2.2", true);
  RoomOptions two;
  two.max_players = 2;
  ASSERT_TRUE(gather({&host, &bot}, "40004", two));
  Client& human = client("human", "127.0.2.3");
  human.client.join_random_room();
  ASSERT_TRUE(run_until([&] { return human.client.in_room() && bot.rec.has("left_room"); }));
  EXPECT_EQ(human.client.current_room()->name, "40004");
  // The bot can take the road again: it is back in the menus, free to join elsewhere.
  EXPECT_TRUE(bot.client.create_room("40005"));
  EXPECT_TRUE(run_until([&] { return bot.client.in_room(); }));
}

}  // namespace
}  // namespace hw::services::testing
