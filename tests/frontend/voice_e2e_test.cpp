// Push-to-talk end to end: two real clients in a match over the real server, the speaker's
// microphone a WAV file of a tone. A tap on the voice button starts the voice: the listener
// sees the speaking marker over the speaker's name tag and beside its row in the pause
// menu's voice list; the next tap stops it and the markers go. Headless, so that it takes
// seconds: the button's looks are checked on the window by a solo run of their own.
#include <gtest/gtest.h>

#include "engine/voice/microphone.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(VoiceE2E, ATapOnTheVoiceButtonIsHeardAndShownOnTheOtherClientAndTheNextTapStopsIt) {
  TempDir dir;
  ASSERT_TRUE(engine::voice::write_wav(dir.file("tone.wav"), engine::voice::make_tone(440, 2.0)));
  const std::string start = "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 5\n";
  // The listener hosts; it reads the speaker's name tag and its row in the pause menu.
  write_file(dir.path() / "listener.txt", start +
                                              "click StartButton\n"
                                              "wait 3\n"
                                              "click CreateRoomButton\n"
                                              "until 30 object VoiceMuteButton\n"
                                              "click StartGameButton\n"
                                              "until 60 scene Match\n"
                                              "until 30 object \"ActorNumber 2\"\n"
                                              "print SpeakingIndicator\n"
                                              "until 60 object SpeakingIndicator\n"
                                              "print SpeakingIndicator\n"
                                              "click PauseButton\n"
                                              "wait 1\n"
                                              "print VoiceSpeaking\n"
                                              "click ResumeButton\n"
                                              "wait 10\n"
                                              "print SpeakingIndicator\n"
                                              "click PauseButton\n"
                                              "wait 1\n"
                                              "print VoiceSpeaking\n"
                                              "quit\n");
  // The speaker, headless, its microphone a 440 Hz tone: on for 8 s, then off.
  write_file(dir.path() / "speaker.txt", start +
                                             "click StartButton\n"
                                             "wait 5\n"
                                             "click RandomButton\n"
                                             "until 60 scene Match\n"
                                             "until 30 object VoiceButton\n"
                                             "wait 8\n"
                                             "click VoiceButton\n"
                                             "wait 1\n"
                                             "print SpeakingIndicator\n"
                                             "wait 7\n"
                                             "click VoiceButton\n"
                                             "wait 1\n"
                                             "print SpeakingIndicator\n"
                                             "wait 14\n"
                                             "quit\n");
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  auto client = [&](const std::string& name, const std::vector<std::string>& extra) {
    return std::make_unique<Child>(headless_client(dir.path(), name, name + ".txt", extra), dir.path(), name);
  };
  auto listener = client("listener", {});
  ASSERT_TRUE(listener->wait_for_output("> click StartButton: ok", 60)) << listener->out() << listener->err();
  auto speaker = client("speaker", {"--voice-wav", dir.file("tone.wav")});
  auto listener_code = listener->wait(120);
  auto speaker_code = speaker->wait(60);
  std::string l = listener->out(), s = speaker->out();
  SCOPED_TRACE("listener:\n" + l + listener->err() + "\nspeaker:\n" + s + speaker->err());
  ASSERT_TRUE(listener_code && speaker_code);
  EXPECT_EQ(*listener_code, 0);
  EXPECT_EQ(*speaker_code, 0);

  auto own = script_results(s, "print SpeakingIndicator");
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].rfind("active=true", 0), 0u) << "the speaker's own tag while its voice goes out";
  EXPECT_EQ(own[1].rfind("active=false", 0), 0u) << "and not after the second tap";

  auto heard = script_results(l, "print SpeakingIndicator");
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].rfind("active=false", 0), 0u) << "nobody speaks at the match's start";
  EXPECT_EQ(script_result(l, "until 60 object SpeakingIndicator"), "ok");
  EXPECT_EQ(heard[1].rfind("active=true", 0), 0u);
  EXPECT_EQ(heard[2].rfind("active=false", 0), 0u) << "the voice stopped with the second tap";
  auto row = script_results(l, "print VoiceSpeaking");
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0].rfind("active=true", 0), 0u) << "the pause menu's row marks the speaker";
  EXPECT_EQ(row[1].rfind("active=false", 0), 0u);
}

// The voice button's two looks in the window: grey while off, green while on. A solo match
// (the room of one is enough: the button does not wait for listeners).
TEST(VoiceE2E, TheVoiceButtonIsGreyWhileOffAndGreenWhileOn) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  ASSERT_TRUE(engine::voice::write_wav(dir.file("tone.wav"), engine::voice::make_tone(440, 2.0)));
  write_file(dir.path() / "solo.txt",
             "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 5\nclick StartButton\nwait 3\n"
             "click CreateRoomButton\nwait 2\nclick StartGameButton\nuntil 60 scene Match\n"
             "until 30 object VoiceButton\nframes 3\nscreenshot off.png\nclick VoiceButton\nframes 3\n"
             "screenshot on.png\nclick VoiceButton\nframes 3\nscreenshot off_again.png\nquit\n");
  // A port of its own, hosted by the client's embedded server: on the default port it could
  // join another test's server, which goes when that test ends.
  int port = free_udp_port();
  ASSERT_NE(port, 0);
  write_file(dir.path() / "regions.txt", loopback_regions(port));
  Child solo(scripted_client(dir.file("data"), "solo.txt",
                             {"--voice-wav", dir.file("tone.wav"), "--region-config", "regions.txt"}),
             dir.path(), "solo", {{"DISPLAY", display.display()}});
  auto code = solo.wait(120);
  SCOPED_TRACE(solo.out() + solo.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  // Sampled inside the button, left of its caption (220 x 70 at 130 px from the right
  // edge, 295 px below the top).
  auto green = [&](const char* shot) {
    Picture p;
    EXPECT_TRUE(p.load(dir.file(shot))) << shot;
    if (p.width == 0) return 0;
    const unsigned char* c = p.at(p.width - 225, 295);
    return int(c[1]) - int(c[0]);
  };
  EXPECT_LT(green("off.png"), 30) << "grey while off";
  EXPECT_GT(green("on.png"), 60) << "green while on";
  EXPECT_LT(green("off_again.png"), 30) << "grey again after the second tap";
}

}  // namespace
}  // namespace hw::test
