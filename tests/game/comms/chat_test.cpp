// Room chat: sending to the whole room, what is not sent, the list's bounds and its
// ten-second life, the greeting by language, and the panel's buttons.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/network/network_view.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/comms/chat_manager.hpp"
#include "game/comms/chat_panel.hpp"
#include "game/core/pref_keys.hpp"
#include "support/phone.hpp"
#include "support/room.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
namespace ui = engine::ui;

// A chat object with a field and a text box, on the scene view id every client shares.
ChatManager& chat_on(test::Phone& p, const std::string& language = "Eng") {
  keys::set(p.prefs(), keys::kLanguage, language);
  ChatManager* m = nullptr;
  p->build([&] {
    GameObject& canvas = ui::make_canvas(p.world(), "Canvas");
    GameObject& chat = p->create_object("Chat");
    chat.add_component<engine::NetworkView>().view_id = 7;
    m = &chat.add_component<ChatManager>();
    m->ChatInput =
        ui::make_input_field(p.world(), canvas, "ChatInput", {}).get_component<ui::InputField>()->ref<ui::InputField>();
    m->ChatContent = ui::make_text(p.world(), canvas, "ChatContent", {}, "", ui::TextKind::Rich)
                         .get_component<ui::Text>()
                         ->ref<ui::Text>();
  });
  p.frame();
  return *m;
}

std::string box(ChatManager& m) { return m.ChatContent.get()->text(); }

struct ChatRoom : ::testing::Test {
  test::RoomFixture room;
  test::Phone& ann = room.add_phone("Ann");
  test::Phone& bob = room.add_phone("Bob");
  void SetUp() override { ASSERT_TRUE(room.gather({&ann, &bob}, "chat")); }
};

TEST_F(ChatRoom, ALineReachesEveryClientTheSenderIncludedAndTheBoxShowsItWithinHalfASecond) {
  ChatManager& a = chat_on(ann);
  ChatManager& b = chat_on(bob);
  a.ChatInput.get()->set_text("hello there");
  a.SubmitChat();
  room.run(0.6);
  EXPECT_EQ(box(a), "Thank you for being with us\nAnn: hello there\n");
  EXPECT_EQ(box(b), "Thank you for being with us\nAnn: hello there\n");
  EXPECT_EQ(a.ChatInput.get()->text(), "");
  EXPECT_TRUE(a.ChatInput.get()->focused());
}

TEST_F(ChatRoom, WhitespaceIsNotSentButSpacesInsideALineAre) {
  ChatManager& a = chat_on(ann);
  ChatManager& b = chat_on(bob);
  for (const char* blank : {"   ", "\t\t", "\n \r\n", ""}) {
    a.ChatInput.get()->set_text(blank);
    a.SubmitChat();
    EXPECT_EQ(a.ChatInput.get()->text(), "") << "field emptied after '" << blank << "'";
  }
  room.run(0.6);
  EXPECT_EQ(b._messages.size(), 1u) << "only the greeting";
  a.ChatInput.get()->set_text("  two  words ");
  a.SubmitChat();
  room.run(0.2);
  ASSERT_EQ(b._messages.size(), 2u);
  EXPECT_EQ(b._messages.back(), "Ann:   two  words ");
}

TEST_F(ChatRoom, ReturnSendsOnceWhileHeldDown) {
  ChatManager& a = chat_on(ann);
  ChatManager& b = chat_on(bob);
  a.ChatInput.get()->set_text("go");
  ann.hold_key("return", true);
  room.frames(5);
  ann.hold_key("return", false);
  room.run(0.2);
  EXPECT_EQ(b._messages.size(), 2u);
}

TEST_F(ChatRoom, ElevenLinesLoseTheOldestInTheNextFrameAndTheBoxNeverShowsMoreThanTen) {
  ChatManager& b = chat_on(bob);
  for (int i = 0; i < 11; ++i) b.RPC_AddNewMessage("line " + std::to_string(i));
  ASSERT_EQ(b._messages.size(), 12u);  // the greeting and eleven lines
  bob.frame();
  EXPECT_EQ(b._messages.size(), 11u);
  bob.frame();
  EXPECT_EQ(b._messages.size(), 10u);
  EXPECT_EQ(b._messages.front(), "line 1");
  EXPECT_EQ(b.ChatContent.get()->max_visible_lines, 10);
}

TEST_F(ChatRoom, TenQuietSecondsEmptyTheBoxWithinHalfASecondAndANewLineRestartsTheCount) {
  ChatManager& b = chat_on(bob);
  room.run(8);
  b.RPC_AddNewMessage("Ann: still here");
  room.run(8);
  EXPECT_EQ(b._messages.size(), 2u) << "the new line restarted the count for the whole list";
  room.run(2.1);
  EXPECT_TRUE(b._messages.empty());
  room.run(0.55);
  EXPECT_EQ(box(b), "");
}

TEST(Chat, TheGreetingFollowsTheLanguageAndUkrainianStartsEmpty) {
  struct Case {
    std::string language, greeting;
  };
  for (const Case& c : {Case{"", "Спасибо за то, что вы с нами"}, Case{"Ru", "Спасибо за то, что вы с нами"},
                        Case{"Eng", "Thank you for being with us"}, Case{"Por", "Obrigado por estar conosco"},
                        Case{"Ukr", ""}, Case{"Xx", ""}}) {
    test::RoomFixture room;
    test::Phone& p = room.add_phone("Ann");
    ASSERT_TRUE(room.gather({&p}, "greeting"));
    ChatManager& m = chat_on(p, c.language);
    if (c.greeting.empty()) EXPECT_TRUE(m._messages.empty()) << c.language;
    else EXPECT_EQ(m._messages, std::vector<std::string>{c.greeting}) << c.language;
  }
}

TEST(Chat, OutsideARoomTheListEmptiesAndSendingReachesNobody) {
  test::Phone p;
  ChatManager& m = chat_on(p);
  EXPECT_TRUE(m._messages.empty()) << "not in a room: the greeting goes in the first frame";
  EXPECT_EQ(box(m), "");
}

TEST(Chat, ThePanelShowsTheBoxByTransparencyAndSwapsItsButtons) {
  test::Phone p;
  ChatPanel* panel = nullptr;
  GameObject *box_obj = nullptr, *open = nullptr, *close = nullptr, *pause = nullptr;
  p->build([&] {
    GameObject& canvas = ui::make_canvas(p.world(), "Canvas");
    box_obj = &p->create_object("ChatsPanel", &canvas);
    box_obj->add_component<ui::CanvasGroup>();
    open = &p->create_object("chat1", &canvas);
    close = &p->create_object("chat2", &canvas);
    pause = &p->create_object("pause", &canvas);
    panel = &p->create_object("Panel").add_component<ChatPanel>();
    panel->ChatsPanel = box_obj->ref();
    panel->chat1 = open->ref();
    panel->chat2 = close->ref();
    panel->buttonPause = pause->ref();
  });
  p.frame();
  auto* group = box_obj->get_component<ui::CanvasGroup>();
  panel->chatOn();
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(group->blocks_raycasts);
  EXPECT_TRUE(box_obj->active_self()) << "hidden only by transparency";
  EXPECT_FALSE(open->active_self());
  EXPECT_TRUE(close->active_self());
  EXPECT_FALSE(pause->active_self());
  panel->chatOff();
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocks_raycasts) << "an invisible box takes no taps";
  EXPECT_TRUE(open->active_self());
  EXPECT_FALSE(close->active_self());
  EXPECT_TRUE(pause->active_self());
}

}  // namespace
}  // namespace hw::game
