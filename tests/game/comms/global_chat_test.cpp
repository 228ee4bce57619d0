// Global chat against the real chat server over the in-process transport: the cool-down,
// what counts as empty, the own line shown only when the service sends it back, several
// senders in one delivery, and a panel shut mid-cool-down.
#include "game/comms/global_chat.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/network/network_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/comms/chat_connection.hpp"
#include "game/core/pref_keys.hpp"
#include "net/inproc_transport.hpp"
#include "services/chat_server.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
namespace ui = engine::ui;

struct GlobalChatFixture : ::testing::Test {
  net::InProcHub hub;
  std::unique_ptr<net::ServerTransport> server_transport = hub.server();
  services::InMemoryChatChannels channels;
  services::ChatServer server{*server_transport, channels};
  std::vector<std::unique_ptr<test::Phone>> phones;
  double now = 0;

  GlobalChat& chat_on(const std::string& nickname, bool expect_connected = true) {
    phones.push_back(std::make_unique<test::Phone>());
    test::Phone& p = *phones.back();
    engine::NetworkSystem::of(p.world()).client().set_nickname(nickname);
    p.world().shared<ChatConnection>().transport = [this](const net::ClientSettings&, const std::string&) {
      return hub.client();
    };
    GlobalChat* chat = nullptr;
    p->build([&] {
      GameObject& canvas = ui::make_canvas(p.world(), "Canvas");
      GameObject& owner = p->create_object("GlobalChat");
      chat = &owner.add_component<GlobalChat>();
      chat->textMessage = ui::make_input_field(p.world(), canvas, "GlobalChatInput", {})
                              .get_component<ui::InputField>()
                              ->ref<ui::InputField>();
      chat->chatText =
          ui::make_text(p.world(), canvas, "GlobalChatText", {}, "").get_component<ui::Text>()->ref<ui::Text>();
    });
    run(0.2);
    if (expect_connected) {
      EXPECT_EQ(chat->chatClient ? chat->chatClient->state() : net::ChatState::Disconnected, net::ChatState::Connected)
          << nickname;
    }
    return *chat;
  }
  void frame() {
    for (auto& p : phones) p->frame();
    now += 1.0 / 60;
    server.tick(now);
  }
  void run(double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) frame();
  }
  static std::string box(GlobalChat& c) { return c.chatText.get()->text(); }
  static void type_and_send(GlobalChat& c, const std::string& text) {
    c.textMessage.get()->set_text(text);
    c.SendButton();
  }
};

TEST_F(GlobalChatFixture, ASecondPressInTheCoolDownIsIgnoredAndKeepsItsText) {
  GlobalChat& ann = chat_on("Ann");
  GlobalChat& bob = chat_on("Bob");
  type_and_send(ann, "hello all");
  EXPECT_TRUE(ann.ChatTime);
  EXPECT_EQ(ann.textMessage.get()->text(), "");
  EXPECT_EQ(box(ann), "");  // nothing shown locally at the time of sending
  run(1);
  type_and_send(ann, "again");
  EXPECT_EQ(ann.textMessage.get()->text(), "again");
  run(0.5);
  EXPECT_EQ(box(ann), "\nAnn: hello all");
  EXPECT_EQ(box(bob), "\nAnn: hello all");

  run(3.6);  // past five seconds from the first send
  EXPECT_FALSE(ann.ChatTime);
  ann.SendButton();
  run(0.3);
  EXPECT_EQ(box(bob), "\nAnn: hello all\nAnn: again");
}

TEST_F(GlobalChatFixture, OnlyAnEmptyFieldIsRefusedSpacesAreSent) {
  GlobalChat& ann = chat_on("Ann");
  type_and_send(ann, "");
  EXPECT_FALSE(ann.ChatTime);
  type_and_send(ann, "   ");
  EXPECT_TRUE(ann.ChatTime);
  run(0.3);
  EXPECT_EQ(box(ann), "\nAnn:    ");
}

TEST_F(GlobalChatFixture, SeveralSendersInOneDeliveryAppendInOrderEachOnItsLine) {
  GlobalChat& ann = chat_on("Ann");
  GlobalChat& bob = chat_on("Bob");
  type_and_send(ann, "one");
  type_and_send(bob, "two");
  run(0.3);
  // A later arrival gets both in the replay of its subscribe: one delivery.
  GlobalChat& cid = chat_on("Cid");
  EXPECT_EQ(box(cid), "\nAnn: one\nBob: two");
}

TEST_F(GlobalChatFixture, ShuttingThePanelMidCoolDownDoesNotLockSending) {
  GlobalChat& ann = chat_on("Ann");
  type_and_send(ann, "first");
  ann.game_object().set_active(false);
  run(0.2);
  ann.game_object().set_active(true);
  EXPECT_FALSE(ann.ChatTime);
  type_and_send(ann, "second");
  EXPECT_TRUE(ann.ChatTime);
}

// A first launch has no nickname until the nickname field makes one: the chat waits for it
// rather than connecting as nobody.
TEST_F(GlobalChatFixture, WithoutANicknameItWaitsAndConnectsOnceOneIsStored) {
  GlobalChat& dee = chat_on("", false);
  EXPECT_EQ(dee.chatClient, nullptr);
  keys::set(phones.back()->prefs(), keys::kUsername, std::string("Dee"));
  run(0.2);
  ASSERT_NE(dee.chatClient, nullptr);
  EXPECT_EQ(dee.chatClient->state(), net::ChatState::Connected);
  EXPECT_EQ(dee.userID, "Dee");
}

}  // namespace
}  // namespace hw::game
