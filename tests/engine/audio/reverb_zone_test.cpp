#include "engine/audio/reverb_zone.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/button_feedback.hpp"
#include "engine/ui/selectable.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::audio;

namespace {

TEST(ReverbZone, TheRoomTheListenerStandsInReachesTheBackEndOnceEachTimeItChanges) {
  hw::test::Phone phone;
  struct Counting : RecordingBackend {
    std::vector<std::string> sent;
    void set_environment(const std::string& p) override {
      sent.push_back(p);
      RecordingBackend::set_environment(p);
    }
  };
  auto backend = std::make_unique<Counting>();
  Counting* rec = backend.get();
  AudioSystem::of(phone.world()).set_backend(std::move(backend));
  GameObject* ears = nullptr;
  phone->build([&] {
    for (auto [name, at, preset] :
         {std::tuple{"House", Vec3(0, 3, 20), "room"}, {"Shed", Vec3(-18, 1, 35), "small_room"}}) {
      GameObject& z = phone->create_object(name);
      z.transform().set_position(at);
      auto& r = z.add_component<ReverbZone>();
      r.size = {14, 6, 10};
      r.preset = preset;
    }
    ears = &phone->create_object("Camera");
    ears->add_component<AudioListener>();
  });
  struct Step {
    Vec3 at;
    const char* room;
  };
  const Step walk[] = {{{0, 1.7f, 0}, ""},  {{6.9f, 1.7f, 24.9f}, "room"}, {{0, 1.7f, 20}, "room"},
                       {{0, 6.1f, 20}, ""}, {{-18, 1, 35}, "small_room"},  {{-25.1f, 1, 35}, ""}};
  for (const Step& s : walk) {
    ears->transform().set_position(s.at);
    phone.frames(2);
    EXPECT_EQ(AudioSystem::of(phone.world()).environment(), s.room) << s.at.x << ", " << s.at.y << ", " << s.at.z;
    EXPECT_EQ(rec->environment(), s.room);
  }
  EXPECT_EQ(rec->sent, (std::vector<std::string>{"room", "", "small_room", ""})) << "sent on change only";
}

// The system keeps the enabled zones, listeners and sources by their own enable and disable
// steps: an object switched off, back on, or destroyed must count exactly as it is now.
TEST(ReverbZone, ZonesListenersAndSourcesCountWhileEnabledOnActiveObjectsOnly) {
  hw::test::Phone phone;
  AudioSystem& audio = AudioSystem::of(phone.world());
  GameObject *house = nullptr, *ears = nullptr, *radio = nullptr;
  phone->build([&] {
    house = &phone->create_object("House");
    house->add_component<ReverbZone>().size = {10, 10, 10};
    ears = &phone->create_object("Camera");
    ears->add_component<AudioListener>();
    radio = &phone->create_object("Radio");
    auto& src = radio->add_component<AudioSource>();
    src.clip = make_clip("radio", 5.0f);
    src.loop = true;
  });
  phone.frames(2);
  ASSERT_EQ(audio.environment(), "room");
  EXPECT_EQ(audio.playing_sources(), std::vector<std::string>{"radio loop"});
  const struct {
    GameObject** object;
    bool active;
    const char* room;
    std::size_t playing;
  } steps[] = {{&house, false, "", 1},   {&house, true, "room", 1},  {&ears, false, "", 1},
               {&ears, true, "room", 1}, {&radio, false, "room", 0}, {&radio, true, "room", 1}};
  for (const auto& s : steps) {
    (*s.object)->set_active(s.active);
    phone.frames(2);
    SCOPED_TRACE((*s.object)->name() + (s.active ? " on" : " off"));
    EXPECT_EQ(audio.environment(), s.room);
    EXPECT_EQ(audio.playing_sources().size(), s.playing);
  }
  phone->destroy(*house);
  phone.frames(2);
  EXPECT_EQ(audio.environment(), "") << "a destroyed zone holds nobody";
}

TEST(ButtonFeedback, AClickedButtonClicksOnlyWhenTheGameGaveItASound) {
  hw::test::Phone phone;
  ui::Button* button = nullptr;
  phone->build([&] { button = &phone->create_object("Button").add_component<ui::Button>(); });
  auto* rec = AudioSystem::of(phone.world()).recorder();
  button->press();
  EXPECT_TRUE(rec->played().empty());
  phone->shared<ui::ButtonFeedback>().click = make_clip("click", 0.05f);
  button->press();
  ASSERT_EQ(rec->play_count("click"), 1);
  EXPECT_EQ(rec->played().back().voice.spatial_blend, 0.0f) << "interface sounds are flat";
  button->interactable = false;
  button->press();
  EXPECT_EQ(rec->play_count("click"), 1) << "a button that cannot be pressed is silent";
}

}  // namespace
