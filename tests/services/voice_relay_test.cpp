// Voice on the room service: the codec's voice messages, and the server relaying a
// speaker's frames to the rest of the room on the voice channel, stamped, capped, and
// nowhere else.
#include <gtest/gtest.h>

#include "inproc_fixture.hpp"

namespace hw::services::testing {
namespace {

struct VoiceEar : RoomListener {
  struct Heard {
    int sender;
    std::uint16_t seq;
    Bytes frame;
  };
  std::vector<Heard> heard;
  void on_voice(const VoiceEvent& ev) override {
    heard.push_back({ev.sender, ev.seq, Bytes(ev.frame.begin(), ev.frame.end())});
  }
};

TEST(VoiceWire, FramesRoundTripAndAnEmptyOrOversizedFrameHasNoEncoding) {
  Bytes frame(40, 0xAB);
  auto up = decode_client(encode(ClientMessage(VoiceMsg{65535, frame})));
  ASSERT_TRUE(up) << up.error().what;
  EXPECT_EQ(std::get<VoiceMsg>(*up).seq, 65535);
  EXPECT_EQ(std::get<VoiceMsg>(*up).frame, frame);
  auto down = decode_server(encode(ServerMessage(VoiceDataMsg{3, 7, frame})));
  ASSERT_TRUE(down) << down.error().what;
  EXPECT_EQ(std::get<VoiceDataMsg>(*down).sender, 3u);
  EXPECT_EQ(std::get<VoiceDataMsg>(*down).frame, frame);

  EXPECT_FALSE(decode_client(encode(ClientMessage(VoiceMsg{1, {}}))));
  EXPECT_FALSE(decode_client(encode(ClientMessage(VoiceMsg{1, Bytes(WireLimits::kMaxVoiceFrame + 1, 1)}))));
  EXPECT_TRUE(decode_client(encode(ClientMessage(VoiceMsg{1, Bytes(WireLimits::kMaxVoiceFrame, 1)}))));
  Bytes cut = encode(ClientMessage(VoiceMsg{1, frame}));
  cut.pop_back();
  EXPECT_FALSE(decode_client(cut));
  // Each side takes only what the other may send.
  EXPECT_FALSE(decode_server(encode(ClientMessage(VoiceMsg{1, frame}))));
  EXPECT_FALSE(decode_client(encode(ServerMessage(VoiceDataMsg{1, 1, frame}))));
}

class VoiceRelay : public InProcRoom {};

TEST_F(VoiceRelay, FramesReachTheOthersOfTheRoomStampedAndNeverTheSpeaker) {
  Client& a = client("a");
  Client& b = client("b");
  Client& c = client("c");
  Client& outsider = client("d");
  VoiceEar ea, eb, ec, ed;
  a.client.add_listener(&ea);
  b.client.add_listener(&eb);
  c.client.add_listener(&ec);
  outsider.client.add_listener(&ed);
  ASSERT_TRUE(gather({&a, &b, &c}, "v"));
  ASSERT_TRUE(outsider.client.create_room("other"));
  run(0.1);
  for (std::uint16_t s = 0; s < 5; ++s) EXPECT_TRUE(a.client.send_voice(s, Bytes(40, std::uint8_t(s + 1))));
  run(0.1);
  ASSERT_EQ(eb.heard.size(), 5u);
  ASSERT_EQ(ec.heard.size(), 5u);
  EXPECT_TRUE(ea.heard.empty());
  EXPECT_TRUE(ed.heard.empty());
  EXPECT_EQ(eb.heard[0].sender, a.client.actor_number());
  EXPECT_EQ(eb.heard[4].seq, 4);
  EXPECT_EQ(eb.heard[4].frame, Bytes(40, 5));
  // Out of a room there is nobody to talk to.
  ASSERT_TRUE(a.client.leave_room());
  run(0.1);
  EXPECT_FALSE(a.client.send_voice(5, Bytes(40, 1)));
}

TEST_F(VoiceRelay, ASpeakerOverTheRateLosesFramesNotItsSeat) {
  RoomServerSettings s;
  s.voice_frames_per_s = 50;
  s.voice_frame_burst = 10;
  start(s);
  Client& a = client("a");
  Client& b = client("b");
  VoiceEar eb;
  b.client.add_listener(&eb);
  ASSERT_TRUE(gather({&a, &b}, "v"));
  // 100 frames at once: the burst goes through, the rest is dropped.
  for (std::uint16_t i = 0; i < 100; ++i) a.client.send_voice(i, Bytes(40, 1));
  run(0.05);
  EXPECT_GE(eb.heard.size(), 10u);
  EXPECT_LE(eb.heard.size(), 14u);
  EXPECT_GE(server_->stats().voice_capped, 80u);
  EXPECT_TRUE(a.client.in_room());
  // At the honest rate, 50 a second, every frame goes through.
  eb.heard.clear();
  run(0.5);
  for (int i = 0; i < 50; ++i) {
    a.client.send_voice(static_cast<std::uint16_t>(200 + i), Bytes(40, 1));
    run(0.02);
  }
  run(0.05);
  EXPECT_EQ(eb.heard.size(), 50u);
}

TEST_F(VoiceRelay, VoiceOffItsChannelAndOtherMessagesOnItAreRefused) {
  Client& b = client("b");
  VoiceEar eb;
  b.client.add_listener(&eb);
  ASSERT_TRUE(b.client.create_room("v"));
  run(0.1);
  RawPeer& raw = this->raw("10.0.0.9");
  raw.send(HelloMsg{kProtocolVersion, "hushwood", "1", "raw"});
  run(0.05);
  raw.send(JoinRoomMsg{"v"});
  run(0.1);
  ASSERT_NE(raw.last<JoinedRoomMsg>(), nullptr);
  raw.send(VoiceMsg{1, Bytes(40, 1)}, kChannelControl);
  raw.send(RpcMsg{1, "Hi", Target::All, false, {}}, kChannelVoice);
  run(0.1);
  EXPECT_TRUE(eb.heard.empty());
  EXPECT_TRUE(b.rec.rpcs.empty());
  EXPECT_TRUE(logged("refused Voice on channel 0"));
  EXPECT_TRUE(logged("refused Rpc on channel 2"));
  raw.send(VoiceMsg{2, Bytes(40, 1)}, kChannelVoice);
  run(0.1);
  ASSERT_EQ(eb.heard.size(), 1u);
  EXPECT_EQ(eb.heard[0].seq, 2);
}

}  // namespace
}  // namespace hw::services::testing
