// The chat service over loopback ENet against the real (embedded) server: history replay on
// subscribe, the connection's user id as the only sender, and the publish rate cap's error.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "net/chat_client.hpp"
#include "net/enet_transport.hpp"
#include "services/embedded_server.hpp"

namespace hw::services {
namespace {

using namespace hw::net;

struct Heard : ChatListener {
  std::vector<std::pair<std::string, ChatLine>> lines;
  std::vector<ChatLine> privates;
  std::vector<ChatErrorMsg> errors;
  std::vector<std::string> joined, left;
  std::vector<std::string> subscribers;
  int subscribed = 0;
  std::int16_t dropped_code = 0;
  void on_chat_messages(const std::string& ch, const std::vector<ChatLine>& ls) override {
    for (const ChatLine& l : ls) lines.emplace_back(ch, l);
  }
  void on_chat_private(const ChatLine& l, const std::string&) override { privates.push_back(l); }
  void on_chat_error(const ChatErrorMsg& e) override { errors.push_back(e); }
  void on_chat_subscribed(const std::string&, const std::vector<std::string>& s) override {
    ++subscribed;
    subscribers = s;
  }
  void on_chat_user_subscribed(const std::string&, const std::string& u) override { joined.push_back(u); }
  void on_chat_user_unsubscribed(const std::string&, const std::string& u) override { left.push_back(u); }
  void on_chat_dropped(std::int16_t c, const std::string&) override { dropped_code = c; }
};

struct Chatter {
  Heard heard;
  std::unique_ptr<ChatClient> client;
};

class ChatOverLoopback : public ::testing::Test {
 protected:
  void start(ChatServerSettings chat = {}) {
    EmbeddedServerSettings s;
    s.chat_settings = chat;
    auto started = EmbeddedServer::start(s);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    ASSERT_NE(server_->chat_port(), 0);
  }
  void TearDown() override {
    chatters_.clear();
    server_.reset();
  }
  Chatter& chatter(const std::string& user, const std::string& nick, bool wait = true) {
    EnetClientSettings es;
    es.port = server_->chat_port();
    chatters_.push_back(std::make_unique<Chatter>());
    Chatter& c = *chatters_.back();
    c.client = std::make_unique<ChatClient>(make_enet_client(es), ChatClientSettings{"hushwood", "", user, nick, "eu"});
    c.client->set_listener(&c.heard);
    EXPECT_TRUE(c.client->connect());
    if (wait) {
      EXPECT_TRUE(until([&] { return c.client->state() == ChatState::Connected; })) << user << " did not connect";
    }
    return c;
  }
  bool until(const std::function<bool()>& done, double timeout_s = 5) {
    auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < timeout_s) {
      for (auto& c : chatters_) c->client->service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void settle(double s = 0.15) {
    until([] { return false; }, s);
  }

  std::unique_ptr<EmbeddedServer> server_;
  std::vector<std::unique_ptr<Chatter>> chatters_;
};

TEST_F(ChatOverLoopback, LinesReachSubscribersAndHistoryReplaysOnSubscribe) {
  ChatServerSettings cs;
  cs.history_per_channel = 3;
  cs.publish_burst = 10;
  start(cs);
  Chatter& ann = chatter("u-ann", "Ann");
  Chatter& bob = chatter("u-bob", "");
  EXPECT_EQ(bob.client->display_name(), "Player" + std::to_string(bob.client->connection_id()));
  ASSERT_TRUE(ann.client->subscribe("Global"));
  ASSERT_TRUE(bob.client->subscribe("Global"));
  ASSERT_TRUE(until([&] { return ann.heard.subscribed && bob.heard.subscribed && !ann.heard.joined.empty(); }));
  EXPECT_EQ(ann.heard.joined, std::vector<std::string>{bob.client->display_name()});
  for (const char* t : {"one", "two", "three", "four"}) ASSERT_TRUE(ann.client->publish("Global", t));
  ASSERT_TRUE(until([&] { return bob.heard.lines.size() == 4; }));
  EXPECT_EQ(bob.heard.lines[3].second, (ChatLine{4, "u-ann", "Ann", "four"}));
  EXPECT_EQ(ann.heard.lines.size(), 4u);  // the sender hears its own line back

  struct Case {
    const char* user;
    std::uint32_t last_id;
    std::int32_t history;
    std::vector<std::string> expect;
  };
  // Only three are kept; last id and count both cut the replay.
  for (const Case& c : {Case{"u-c1", 0, -1, {"two", "three", "four"}}, Case{"u-c2", 0, 2, {"three", "four"}},
                        Case{"u-c3", 3, -1, {"four"}}, Case{"u-c4", 0, 0, {}}}) {
    Chatter& late = chatter(c.user, c.user);
    ASSERT_TRUE(late.client->subscribe("Global", c.last_id, c.history));
    ASSERT_TRUE(until([&] { return late.heard.subscribed == 1; }));
    settle();
    std::vector<std::string> got;
    for (auto& [ch, l] : late.heard.lines) got.push_back(l.text);
    EXPECT_EQ(got, c.expect) << c.user;
    if (!c.expect.empty()) { EXPECT_EQ(late.client->last_id("Global"), 4u) << c.user; }
  }
}

TEST_F(ChatOverLoopback, SenderIsTheConnectionsUserAndCannotBeChanged) {
  start();
  Chatter& ann = chatter("u-ann", "Ann");
  Chatter& eve = chatter("u-eve", "Eve");
  ann.client->subscribe("Global");
  eve.client->subscribe("Global");
  ASSERT_TRUE(until([&] { return ann.heard.subscribed && eve.heard.subscribed; }));

  // A second hello claiming Ann's id is refused, and Eve's next line is still Eve's.
  eve.client->send_raw(ChatHelloMsg{kProtocolVersion, "hushwood", "", "u-ann", "Ann", "eu"});
  ASSERT_TRUE(until([&] { return !eve.heard.errors.empty(); }));
  EXPECT_EQ(eve.heard.errors[0].op, ChatOp::Connect);
  EXPECT_EQ(eve.heard.errors[0].code, code::kInvalidOperation);
  ASSERT_TRUE(eve.client->publish("Global", "hi from eve"));
  ASSERT_TRUE(until([&] { return !ann.heard.lines.empty(); }));
  EXPECT_EQ(ann.heard.lines[0].second.sender, "u-eve");
  EXPECT_EQ(ann.heard.lines[0].second.sender_name, "Eve");

  // A new connection claiming a user id that is online is turned away.
  Chatter& fake = chatter("u-ann", "Ann", false);
  ASSERT_TRUE(until([&] { return fake.heard.dropped_code != 0; }));
  EXPECT_EQ(fake.heard.dropped_code, code::kInvalidOperation);
  EXPECT_EQ(ann.client->state(), ChatState::Connected);

  // A publish with a sender smuggled after the text is malformed: the peer is dropped.
  Bytes forged = encode(ChatClientMessage(ChatPublishMsg{"Global", "x"}));
  forged.push_back(5);
  for (char ch : std::string("u-ann")) forged.push_back(static_cast<std::uint8_t>(ch));
  EnetClientSettings es;
  es.port = server_->chat_port();
  auto raw = make_enet_client(es);
  struct Sink : ClientTransport::Handler {
    bool connected = false, gone = false;
    void on_connected() override { connected = true; }
    void on_receive(std::uint8_t, ByteView) override {}
    void on_disconnected() override { gone = true; }
  } sink;
  ASSERT_TRUE(raw->connect());
  ASSERT_TRUE(until([&] {
    raw->service(sink);
    return sink.connected;
  }));
  raw->send(kChannelControl,
            encode(ChatClientMessage(ChatHelloMsg{kProtocolVersion, "hushwood", "", "u-mal", "", ""})));
  raw->send(kChannelControl, forged);
  ASSERT_TRUE(until([&] {
    raw->service(sink);
    return sink.gone;
  }));
  settle();
  EXPECT_EQ(ann.heard.lines.size(), 1u);  // nothing more came
}

TEST_F(ChatOverLoopback, OverRatePublishIsRefusedWithAnErrorAndTheUserStays) {
  ChatServerSettings cs;
  cs.publish_per_s = 0.5;
  cs.publish_burst = 2;
  cs.max_text_bytes = 16;
  start(cs);
  Chatter& ann = chatter("u-ann", "Ann");
  Chatter& bob = chatter("u-bob", "Bob");
  ann.client->subscribe("Global");
  bob.client->subscribe("Global");
  ASSERT_TRUE(until([&] { return ann.heard.subscribed && bob.heard.subscribed; }));

  // Too long: refused before it costs the rate.
  EXPECT_FALSE(ann.client->publish("Global", std::string(17, 'a')));
  ASSERT_EQ(ann.heard.errors.size(), 1u);
  EXPECT_EQ(ann.heard.errors[0].code, code::kInvalidArgument);

  for (const char* t : {"a", "b", "c"}) ASSERT_TRUE(ann.client->publish("Global", t));
  ASSERT_TRUE(until([&] { return ann.heard.errors.size() == 2; }));
  EXPECT_EQ(ann.heard.errors[1].op, ChatOp::Publish);
  EXPECT_EQ(ann.heard.errors[1].code, code::kRateLimited);
  EXPECT_EQ(ann.heard.errors[1].channel, "Global");
  settle();
  ASSERT_EQ(bob.heard.lines.size(), 2u);
  EXPECT_EQ(bob.heard.lines[1].second.text, "b");
  EXPECT_EQ(ann.client->state(), ChatState::Connected);

  // Private lines share the cap, and reach only the two ends.
  settle(2.1);  // one line's worth of rate back
  ASSERT_TRUE(ann.client->send_private("u-bob", "psst"));
  ASSERT_TRUE(until([&] { return !bob.heard.privates.empty(); }));
  EXPECT_EQ(bob.heard.privates[0].sender, "u-ann");
  EXPECT_EQ(bob.heard.privates[0].text, "psst");
}

TEST_F(ChatOverLoopback, UnsubscribeAndLeavingTellTheOthers) {
  start();
  Chatter& ann = chatter("u-ann", "Ann");
  Chatter& bob = chatter("u-bob", "Bob");
  ann.client->subscribe("Global");
  bob.client->subscribe("Global");
  ASSERT_TRUE(until([&] { return ann.heard.joined.size() == 1; }));
  bob.client->unsubscribe("Global");
  ASSERT_TRUE(until([&] { return ann.heard.left.size() == 1; }));
  EXPECT_EQ(ann.heard.left[0], "Bob");
  EXPECT_FALSE(bob.heard.errors.size());
  bob.client->publish("Global", "still here?");
  ASSERT_TRUE(until([&] { return !bob.heard.errors.empty(); }));
  EXPECT_EQ(bob.heard.errors[0].code, code::kInvalidOperation);  // not subscribed
}

}  // namespace
}  // namespace hw::services

namespace hw::services {
namespace {

// Rooms matter more than chat: with the chat port taken, the rooms still start.
TEST(EmbeddedChat, ATakenChatPortLeavesTheRoomServerRunningWithoutChat) {
  net::EnetServerSettings squat;
  squat.bind_address = "127.0.0.1";
  squat.port = 0;
  auto taken = net::make_enet_server(squat);
  ASSERT_TRUE(taken) << taken.error();
  std::uint16_t chat_port = (*taken)->port();
  EmbeddedServerSettings s;
  s.port = static_cast<std::uint16_t>(chat_port - net::kChatPortOffset);
  std::vector<std::string> lines;
  s.log_sink = [&](const LogLine& l) { lines.push_back(std::string(l.text)); };
  auto server = EmbeddedServer::start(s);
  if (!server && server.error().find("chat") == std::string::npos) GTEST_SKIP() << "room port busy: " << server.error();
  ASSERT_TRUE(server) << server.error();
  EXPECT_EQ((*server)->chat_port(), 0);
  (*server)->stop();  // its thread writes to the same log
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("chat service not started"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace hw::services
