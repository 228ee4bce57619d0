#include "net/wire.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace hw::net {
namespace {

std::vector<ClientMessage> client_samples() {
  Values every_kind{true, std::int32_t{-123456}, 2.5f, std::string("héllo"), Vec3{1, 2, 3}, Quat{0, 0.7f, 0, 0.7f}};
  return {
      HelloMsg{kProtocolVersion, "hushwood", "1.0", "Ann"},
      JoinLobbyMsg{},
      LeaveLobbyMsg{},
      CreateRoomMsg{"12345", 4, false, true},
      JoinRoomMsg{"54321"},
      JoinRandomMsg{},
      LeaveRoomMsg{true},
      SetNicknameMsg{"Bob"},
      LoadLevelMsg{-7},
      InstantiateMsg{"PlayerManager", 2001, Vec3{1, -2, 3}, Quat{0, 0, 0, 1}, every_kind},
      DestroyMsg{4000999},
      RpcMsg{17, "RPC_AddNewMessage", Target::MasterClient, true, every_kind},
      StreamMsg{1001, {Vec3{1, 2, 3}, Quat{}, 0.25f}},
      RejoinMsg{"room", 3, "0123456789abcdef"},
      VoiceMsg{7, {1, 2, 3}},
      KickPlayerMsg{3},
  };
}

std::vector<ServerMessage> server_samples() {
  return {
      WelcomeMsg{},
      DroppedMsg{code::kMalformed, "bad"},
      LobbyJoinedMsg{},
      RoomListMsg{{{"a", 1, 4, true, false}, {"b", 0, 0, false, true}}},
      JoinedRoomMsg{"room", 4, true, false, 3, 1, {{1, "a"}, {3, "c"}}, 2, "0123456789abcdef"},
      OpFailedMsg{Op::JoinRandom, code::kNoRandomMatch, "No match found"},
      LeftRoomMsg{},
      PlayerEnteredMsg{{5, "e"}},
      PlayerLeftMsg{5},
      MasterChangedMsg{2},
      NicknameChangedMsg{2, "z"},
      LevelLoadMsg{3},
      InstantiatedMsg{2, "Avatar", 2005, Vec3{}, Quat{}, {std::int32_t{1}}, true},
      DestroyedMsg{2005},
      RpcCallMsg{2, 2005, "Light", {}},
      StreamDataMsg{2, 2005, {1.0f, 2.0f}},
      RefusedMsg{RefusedWhat::Instantiate, 2005, code::kBufferShareFull, "share used up"},
      PlayerInactiveMsg{3},
      PlayerActiveMsg{3},
      RoomSyncedMsg{},
      OwnerChangedMsg{2005, 3},
      StreamAckMsg{2005, 7},
      RedirectMsg{Op::JoinRandom, "127.0.0.1:5057", "room", "t0123"},
      DirectoryStatusMsg{false},
      VoiceDataMsg{2, 7, {1, 2, 3}},
      ServerNoticeMsg{"Restart at noon"},
  };
}

TEST(Wire, EveryMessageRoundTripsAndCarriesItsTypeNumber) {
  auto clients = client_samples();
  // A type added to the variant without a sample here fails this check.
  ASSERT_EQ(clients.size(), std::variant_size_v<ClientMessage>);
  for (std::size_t i = 0; i < clients.size(); ++i) {
    Bytes b = encode(clients[i]);
    EXPECT_EQ(b[0], 1 + i);
    auto back = decode_client(b);
    ASSERT_TRUE(back) << i << ": " << back.error().what;
    // Compares encoded bytes, so a field that is written but lost in decoding shows up as a
    // difference.
    EXPECT_EQ(encode(*back), b) << "message " << i;
  }
  auto servers = server_samples();
  ASSERT_EQ(servers.size(), std::variant_size_v<ServerMessage>);
  for (std::size_t i = 0; i < servers.size(); ++i) {
    Bytes b = encode(servers[i]);
    // Server types start at 64, well clear of the client range of 1 to 13, so a message sent the
    // wrong way is seen as an unknown type.
    EXPECT_EQ(b[0], 64 + i);
    auto back = decode_server(b);
    ASSERT_TRUE(back) << i << ": " << back.error().what;
    EXPECT_EQ(encode(*back), b) << "message " << i;
  }
}

TEST(Wire, ValuesKeepTheirKindsAndOrder) {
  RpcMsg m{9,
           "f",
           Target::Others,
           false,
           {std::int32_t{std::numeric_limits<std::int32_t>::min()}, std::int32_t{-1}, false, Quat{1, 2, 3, 4}}};
  auto back = decode_client(encode(ClientMessage(m)));
  ASSERT_TRUE(back);
  const auto& r = std::get<RpcMsg>(*back);
  EXPECT_EQ(r.args, m.args);
  EXPECT_EQ(r.target, Target::Others);
  EXPECT_FALSE(r.buffered);
}

TEST(Wire, EveryTruncationOfEveryMessageIsAnError) {
  for (const auto& m : client_samples()) {
    Bytes b = encode(m);
    // Runs from no bytes at all to one byte short of the full message.
    for (std::size_t n = 0; n < b.size(); ++n)
      EXPECT_FALSE(decode_client(ByteView(b.data(), n))) << "type " << int(b[0]) << " cut at " << n;
  }
  for (const auto& m : server_samples()) {
    Bytes b = encode(m);
    for (std::size_t n = 0; n < b.size(); ++n)
      EXPECT_FALSE(decode_server(ByteView(b.data(), n))) << "type " << int(b[0]) << " cut at " << n;
  }
}

TEST(Wire, MalformedInputIsRefusedWithTheFieldNamed) {
  auto nan_call = [] {
    Bytes b = encode(ClientMessage(RpcMsg{1001, "f", Target::All, false, {1.0f}}));
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&b[b.size() - 4], &nan, 4);
    return b;
  };
  // Stream values are bit-packed: a float's tag (3 bits) and then its 32 bits.
  auto nan_stream = [] {
    std::uint64_t bits = 3 | (std::uint64_t{0x7FC00000} << 3);
    Bytes b = {13, 0x01, 0, 0, 1};  // view, tick, baseline age, one value
    for (int i = 0; i < 5; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return b;
  };
  // A position tag (5) and x, y, z steps of 20, 18 and 20 bits, x one step past the bounds.
  auto far_stream = [] {
    std::uint64_t bits = 5 | (std::uint64_t{1024001} << 3);
    Bytes b = {13, 0x01, 0, 0, 1};
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return b;
  };
  auto hello_bot = [](std::uint8_t flag) {
    Bytes b = encode(ClientMessage(HelloMsg{kProtocolVersion, "hushwood", "1.0", "Ann"}));
    b.push_back(flag);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* expect;
  };
  std::vector<Case> cases = {
      {"empty", {}, "empty"},
      {"bot flag other than 1", hello_bot(0), "Hello.bot"},
      {"stream position past the bounds", far_stream(), "position outside the stream bounds"},
      {"unknown type", {200}, "unknown message type"},
      {"server type sent to the server", encode(ServerMessage(RpcCallMsg{1, 2, "x", {}})), "unknown message type"},
      {"trailing bytes",
       [] {
         Bytes b = encode(ClientMessage(JoinLobbyMsg{}));
         b.push_back(0);
         return b;
       }(),
       "trailing"},
      {"string longer than the message", {5, 0x7F, 'a'}, "JoinRoom.name: truncated"},
      {"string over the format cap", {5, 0x81, 0x10}, "string over limit"},  // 2049
      {"value count beyond the end", {13, 0x01, 0, 0, 60}, "count beyond message end"},
      {"value count over the cap", {13, 0x01, 0, 0, 0xFF, 0x01}, "count over limit"},
      {"unknown value tag", {12, 0x01, 1, 'f', 0, 1, 9, 0}, "unknown value tag"},
      {"bool not 0 or 1", {12, 0x01, 1, 'f', 0, 1, 1, 2}, "bool not 0 or 1"},
      {"unknown stream value tag", {13, 0x01, 0, 0, 1, 0x07}, "Stream.values: unknown value tag"},
      {"non-finite stream float", nan_stream(), "Stream.values: float not finite"},
      {"overlong varint", {11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, "varint"},
      {"varint not in its shortest form", {9, 0xAB, 0x00}, "shortest form"},
      {"unknown call target", {12, 1, 1, 'f', 3, 0}, "unknown target"},
      {"non-finite float", nan_call(), "not finite"},
      {"unknown room flags", {4, 1, 'a', 4, 0x04}, "unknown flag bits"},
  };
  for (const Case& c : cases) {
    auto r = decode_client(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_NE(r.error().what.find(c.expect), std::string::npos) << c.name << ": " << r.error().what;
  }
}

// The server relays a call from its bytes (decode_rpc, encode_rpc_call) instead of building
// its arguments: what it sends on must be the decoded call encoded again, and it must refuse
// exactly what decode_client refuses, in the same words.
void expect_relayed_as_decoded(ByteView bytes, const std::string& what) {
  auto full = decode_client(bytes);
  auto view = decode_rpc(bytes);
  ASSERT_EQ(bool(full), bool(view)) << what << ": " << (full ? view.error().what : full.error().what);
  if (!full) {
    EXPECT_EQ(view.error().what, full.error().what) << what;
    return;
  }
  const auto& m = std::get<RpcMsg>(*full);
  EXPECT_EQ(view->view_id, m.view_id) << what;
  EXPECT_EQ(view->method, m.method) << what;
  EXPECT_EQ(view->target, m.target) << what;
  EXPECT_EQ(view->buffered, m.buffered) << what;
  EXPECT_EQ(view->arg_count, m.args.size()) << what;
  std::size_t longest = 0;
  for (const Value& v : m.args)
    if (auto* s = std::get_if<std::string>(&v)) longest = std::max(longest, s->size());
  EXPECT_EQ(view->longest_string, longest) << what;
  for (std::uint32_t sender : {1u, 127u, 128u, 70000u}) {
    Bytes out = {9, 9, 9};  // written over, not appended to
    encode_rpc_call(sender, *view, out);
    EXPECT_EQ(out, encode(ServerMessage(RpcCallMsg{sender, m.view_id, m.method, m.args}))) << what;
  }
}

TEST(Wire, ACallRelayedFromItsBytesIsTheDecodedCallEncodedAgain) {
  Values every_kind{true, std::int32_t{-123456}, -0.0f, std::string("héllo"), Vec3{1, 2, 3}, Quat{0, 0.7f, 0, 0.7f}};
  std::vector<RpcMsg> calls = {
      {17, "RPC_AddNewMessage", Target::MasterClient, true, every_kind},
      {300000, "f", Target::Others, false, {}},
      {1, std::string(255, 'm'), Target::All, false, {std::string(1024, 's'), std::string(3, 'a'), std::string()}},
      {2, "g", Target::All, false, Values(64, std::int32_t{-70000})},
  };
  for (const RpcMsg& m : calls) expect_relayed_as_decoded(encode(ClientMessage(m)), m.method.substr(0, 20));
}

TEST(Wire, ACallIsRefusedFromItsBytesExactlyWhereItsDecodeIsRefused) {
  Values every_kind{true, std::int32_t{-123456}, 2.5f, std::string("hi"), Vec3{1, 2, 3}, Quat{0, 0.7f, 0, 0.7f}};
  Bytes b = encode(ClientMessage(RpcMsg{200, "Go", Target::Others, true, every_kind}));
  for (std::size_t n = 0; n < b.size(); ++n)
    expect_relayed_as_decoded(ByteView(b.data(), n), "cut at " + std::to_string(n));
  Bytes longer = b;
  longer.push_back(0);
  expect_relayed_as_decoded(longer, "trailing byte");
  // Every byte after the type, each set to values that break a tag, a flag, a varint's form,
  // a count, a float's finiteness or a target; some of them still decode.
  for (std::size_t i = 1; i < b.size(); ++i)
    for (std::uint8_t v : {0x00, 0x01, 0x02, 0x03, 0x06, 0x07, 0x40, 0x7F, 0x80, 0xFF}) {
      Bytes changed = b;
      changed[i] = v;
      expect_relayed_as_decoded(changed, "byte " + std::to_string(i) + " = " + std::to_string(v));
    }
}

// A join carries another node's ticket as a trailing string; a redirect answers a join only.
TEST(Wire, ClusterJoinFieldsHaveOneSpellingEach) {
  Bytes with_ticket = encode(ClientMessage(JoinRoomMsg{"r", "abc"}));
  auto back = decode_client(with_ticket);
  ASSERT_TRUE(back) << back.error().what;
  EXPECT_EQ(std::get<JoinRoomMsg>(*back).ticket, "abc");
  EXPECT_EQ(encode(ClientMessage(JoinRoomMsg{"r", ""})).size(), 3u);  // no ticket: nothing trails

  Bytes empty_ticket = {5, 1, 'r', 0};
  auto r = decode_client(empty_ticket);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().what.find("JoinRoom.ticket"), std::string::npos) << r.error().what;
  for (std::uint8_t op : {0, 1, 4, 9}) {
    Bytes b = encode(ServerMessage(RedirectMsg{Op::JoinRoom, "a:1", "r", ""}));
    b[1] = op;
    auto d = decode_server(b);
    ASSERT_FALSE(d) << int(op);
    EXPECT_NE(d.error().what.find("Redirect.op"), std::string::npos) << d.error().what;
  }
  EXPECT_FALSE(decode_server(Bytes{87, 2}));  // availability is 0 or 1
}

TEST(Wire, ForgedListCountsDoNotAllocateBeyondTheMessage) {
  // A room list claiming 500 entries in 3 bytes must fail before reserving anything.
  Bytes b = {67, 0xF4, 0x03};
  auto r = decode_server(b);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().what.find("count beyond message end"), std::string::npos);
}

}  // namespace
}  // namespace hw::net

namespace hw::net {
namespace {

// The chat service's messages: each round-trips, every truncation is an error, and neither
// service's decoder takes the other's messages.
TEST(ChatWire, RoundTripsRefusesTruncationAndStaysApartFromTheRoomProtocol) {
  ChatLine line{7, "u-ann", "Ann", "hello"};
  std::vector<ChatClientMessage> client{ChatHelloMsg{kProtocolVersion, "hushwood", "1.0", "u-ann", "", "eu"},
                                        ChatSubscribeMsg{"Global", 12, -1}, ChatUnsubscribeMsg{"Global"},
                                        ChatPublishMsg{"Global", "hi"}, ChatPrivateMsg{"u-bob", "psst"}};
  std::vector<ChatServerMessage> server{ChatWelcomeMsg{kProtocolVersion, 3, "Player3", 256},
                                        ChatSubscribedMsg{"Global", {"Ann", "Player3"}},
                                        ChatUnsubscribedMsg{"Global"},
                                        ChatMessagesMsg{"Global", {line, line}},
                                        ChatPrivateInMsg{line, "u-bob"},
                                        ChatUserSubscribedMsg{"Global", "Ann"},
                                        ChatUserUnsubscribedMsg{"Global", "Ann"},
                                        ChatErrorMsg{ChatOp::Publish, code::kRateLimited, "Global", "slow down"},
                                        DroppedMsg{code::kShuttingDown, "bye"}};
  for (const auto& m : client) {
    Bytes b = encode(m);
    EXPECT_EQ(b[0], kChatClientBase + m.index());
    auto back = decode_chat_client(b);
    ASSERT_TRUE(back) << back.error().what;
    EXPECT_EQ(encode(*back), b);
    EXPECT_FALSE(decode_client(b));
    EXPECT_FALSE(decode_chat_server(b));
    for (std::size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(decode_chat_client(ByteView(b.data(), n)));
  }
  for (const auto& m : server) {
    Bytes b = encode(m);
    EXPECT_EQ(b[0], kChatServerBase + m.index());
    auto back = decode_chat_server(b);
    ASSERT_TRUE(back) << back.error().what;
    EXPECT_EQ(encode(*back), b);
    EXPECT_FALSE(decode_server(b));
    for (std::size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(decode_chat_server(ByteView(b.data(), n)));
  }
  // A forged line count cannot make the decoder reserve past the message.
  Bytes forged{static_cast<std::uint8_t>(kChatServerBase + 3), 1, 'G', 0xFF, 0x01};
  auto bad = decode_chat_server(forged);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().what.find("ChatMessages.lines"), std::string::npos);
}

}  // namespace
}  // namespace hw::net
