// Push-to-talk and the voice controls: the voice button's switch and states, the speaking
// marker over a name tag, and the per-player mute and volume rows of the player lists.
#include "game/comms/voice_chat.hpp"

#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_system.hpp"
#include "game/comms/voice_roster.hpp"
#include "game/core/interface_clips.hpp"
#include "support/phone.hpp"
#include "support/room.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::voice::VoiceSystem;
namespace ui = engine::ui;

// The match HUD's voice button and its switch, as the scene builds them.
struct VoiceButton {
  voiceChat* voice = nullptr;
  GameObject* button = nullptr;
  engine::anim::Animator* anim = nullptr;
  explicit VoiceButton(test::Phone& p) {
    p->build([&] {
      GameObject& canvas = ui::make_canvas(p.world(), "Canvas");
      button = &ui::make_button(p.world(), canvas, "VoiceButton", {{0.5f, 0.5f}, {200, 80}, {0, 0}}, "Voice");
      anim = &button->add_component<engine::anim::Animator>();
      anim->controller = clips::voice_button();
      GameObject& chat = p->create_object("Chat");
      auto& recorder = chat.add_component<engine::voice::VoiceRecorder>();
      voice = &chat.add_component<voiceChat>();
      voice->Recorder = recorder.ref<engine::voice::VoiceRecorder>();
      voice->AnimButton = anim->ref<engine::anim::Animator>();
      button->get_component<ui::Button>()->on_click.add_call(*voice, "_Call");
    });
    p.frame();
  }
  const std::string& state() const { return anim->played_states().back(); }
};

TEST(VoiceChat, OneTapTurnsTheMicrophoneOnTheNextOffAndTheButtonShowsWhich) {
  test::Phone p;
  auto& v = VoiceSystem::of(p.world());
  v.set_microphone(std::make_unique<engine::voice::WavMicrophone>(engine::voice::make_tone(440, 1)));
  VoiceButton b(p);
  EXPECT_FALSE(v.transmit());
  EXPECT_EQ(b.state(), "voicechat");
  p.tap(ui::center_of(*b.button));
  p.frames(2);
  EXPECT_TRUE(b.voice->pushToCall);
  EXPECT_TRUE(v.transmit());
  EXPECT_TRUE(v.microphone()->capturing());
  EXPECT_EQ(b.state(), "voicechat2");
  p.tap(ui::center_of(*b.button));
  p.frames(2);
  EXPECT_FALSE(b.voice->pushToCall);
  EXPECT_FALSE(v.transmit());
  EXPECT_FALSE(v.microphone()->capturing());
  EXPECT_EQ(b.state(), "voicechat");
  // On again, then the match ends: the microphone goes off with its recorder.
  p.tap(ui::center_of(*b.button));
  p.frames(2);
  ASSERT_TRUE(v.transmit());
  p->destroy(*p->find("Chat"));
  p.frames(2);
  EXPECT_FALSE(v.transmit());
}

void add_talker_template(test::Phone& p) {
  p->templates().add("Talker", [](engine::World& w) -> GameObject& {
    GameObject& o = w.create_object("Talker");
    auto& view = o.add_component<engine::NetworkView>();
    o.add_component<engine::voice::VoiceSpeaker>();
    GameObject& marker = w.create_object("SpeakingIndicator", &o);
    auto& tag = o.add_component<SpeakingIndicator>();
    tag.playerPV = view.ref<engine::NetworkView>();
    tag.marker = marker.ref();
    return o;
  });
}

std::vector<VoicePlayerRow*> rows_of(GameObject& list) {
  std::vector<VoicePlayerRow*> rows;
  for (std::size_t i = 0; i < list.transform().child_count(); ++i)
    if (auto* r = list.transform().child(i)->game_object().get_component<VoicePlayerRow>()) rows.push_back(r);
  return rows;
}

struct VoiceRoom : ::testing::Test {
  test::RoomFixture room{0.01f};
  test::Phone& ann = room.add_phone("Ann");
  test::Phone& bob = room.add_phone("Bob");
  test::Phone& cy = room.add_phone("Cy");
  void SetUp() override {
    for (test::Phone* p : {&ann, &bob, &cy}) add_talker_template(*p);
    ASSERT_TRUE(room.gather({&ann, &bob, &cy}, "voice"));
    VoiceSystem::of(ann.world())
        .set_microphone(std::make_unique<engine::voice::WavMicrophone>(engine::voice::make_tone(300, 1)));
  }
  int actor(test::Phone& p) { return room.client(p).actor_number(); }
  // The marker over Ann's avatar as `on` sees it.
  GameObject* ann_marker(test::Phone& on) {
    for (auto* tag : on->find_objects_of_type<SpeakingIndicator>())
      if (tag->playerPV.get()->owner_actor() == actor(ann)) return tag->marker.get();
    return nullptr;
  }
};

TEST_F(VoiceRoom, TheNameTagMarksTheSpeakerWhileItsVoiceIsHeard) {
  room.net(ann).instantiate("Talker", {}, {1, 0, 0, 0});
  room.run(0.5);
  ASSERT_NE(ann_marker(bob), nullptr);
  EXPECT_FALSE(ann_marker(bob)->active_self());
  VoiceSystem::of(ann.world()).set_transmit(true);
  room.run(0.5);
  EXPECT_TRUE(ann_marker(bob)->active_self());
  EXPECT_TRUE(ann_marker(ann)->active_self()) << "the speaker sees its own voice going out";
  VoiceSystem::of(ann.world()).set_transmit(false);
  room.run(0.6);
  EXPECT_FALSE(ann_marker(bob)->active_self());
  EXPECT_FALSE(ann_marker(ann)->active_self());
}

TEST_F(VoiceRoom, TheRosterHasARowPerOtherPlayerWhoseMuteAndVolumeTheListenerSets) {
  GameObject* list = nullptr;
  bob->build([&] {
    GameObject& canvas = ui::make_canvas(bob.world(), "Canvas");
    list = &ui::make_rect(bob.world(), canvas, "PauseVoiceList", {{0.5f, 0.5f}, {380, 420}, {0, 0}});
    bob->create_object("Roster").add_component<VoiceRoster>().list_path = "Canvas/PauseVoiceList";
  });
  room.run(0.1);
  ASSERT_EQ(rows_of(*list).size(), 2u);  // Ann and Cy, not Bob himself
  VoicePlayerRow* row = rows_of(*list)[0];
  EXPECT_EQ(row->actor, actor(ann));
  EXPECT_EQ(row->game_object().transform().find("VoiceName")->game_object().get_component<ui::Text>()->text(), "Ann");
  EXPECT_NE(list->transform().find("VoiceListTitle"), nullptr);

  bob.tap(ui::center_of(*row->muteButton.get()));
  room.frames(2);
  auto& v = VoiceSystem::of(bob.world());
  EXPECT_TRUE(v.muted(actor(ann)));
  EXPECT_TRUE(row->unmuteCaption.get()->active_self());
  EXPECT_FALSE(row->muteCaption.get()->active_self());
  // A tap near the slider's left end turns Ann down, through hit testing.
  engine::Vec2 c = ui::center_of(row->volumeSlider.get()->game_object());
  bob.tap({c.x - 35, c.y});
  room.frames(2);
  EXPECT_LT(v.volume(actor(ann)), 0.6f);
  row->volumeSlider.get()->set_value(0.5f);
  EXPECT_FLOAT_EQ(v.volume(actor(ann)), 0.5f);
  bob.tap(ui::center_of(*row->muteButton.get()));
  room.frames(2);
  EXPECT_FALSE(v.muted(actor(ann)));

  ASSERT_TRUE(room.client(cy).leave_room());
  room.run(0.3);
  EXPECT_EQ(rows_of(*list).size(), 1u);
}

TEST_F(VoiceRoom, TheOwnRowOfAListHasNoControls) {
  GameObject* row_obj = nullptr;
  VoicePlayerRow* row = nullptr;
  bob->build([&] {
    GameObject& canvas = ui::make_canvas(bob.world(), "Canvas");
    row_obj = &ui::make_rect(bob.world(), canvas, "Row", {{0.5f, 0.5f}, {600, 80}, {0, 0}});
    row = &add_voice_controls(*row_obj, false);
    row->actor = actor(bob);
  });
  room.frames(2);
  EXPECT_FALSE(row->muteButton.get()->active_self());
  EXPECT_FALSE(row->volumeSlider.get()->game_object().active_self());
  row->actor = actor(ann);
  room.frames(2);
  EXPECT_TRUE(row->muteButton.get()->active_self());
}

}  // namespace
}  // namespace hw::game
