#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::audio;

namespace {

TEST(Audio, SourcesRecordWhatPlayedWhereAndAtWhichPitch) {
  hw::test::Phone phone;
  auto& sys = AudioSystem::of(phone.world());
  RecordingBackend& rec = *sys.recorder();
  auto step = make_clip("step", 0.5f);
  auto scream = make_clip("scream", 2.0f);
  AudioSource* src = nullptr;
  phone->build([&] {
    GameObject& o = phone->create_object("Monster");
    o.transform().set_position({1, 2, 3});
    src = &o.add_component<AudioSource>();
    src->clip = scream;
    src->pitch = 2.0f;  // plays in half the time
    GameObject& ears = phone->create_object("Camera");
    ears.transform().set_position({0, 1.7f, 0});
    ears.add_component<AudioListener>();
  });
  // Play on awake.
  ASSERT_EQ(rec.play_count("scream"), 1);
  EXPECT_EQ(rec.last_played("scream")->voice.position, Vec3(1, 2, 3));
  EXPECT_EQ(rec.last_played("scream")->voice.pitch, 2.0f);
  EXPECT_EQ(rec.last_played("scream")->voice.object_name, "Monster");

  // A one-shot adds a voice and does not stop the clip.
  src->play_one_shot(step, 0.5f);
  EXPECT_TRUE(rec.last_played("step")->voice.one_shot);
  EXPECT_FLOAT_EQ(rec.last_played("step")->voice.volume, 0.5f);
  EXPECT_TRUE(src->is_playing());

  src->game_object().transform().set_position({5, 0, 0});
  phone.frame();
  EXPECT_EQ(rec.last_update(src->game_object().id())->position, Vec3(5, 0, 0));
  EXPECT_EQ(rec.listener_position(), Vec3(0, 1.7f, 0));

  // 2 s at pitch 2: done after about 1 s.
  phone.run(0.9);
  EXPECT_TRUE(src->is_playing());
  phone.run(0.2);
  EXPECT_FALSE(src->is_playing());

  // Play-at-point makes a temporary object that goes when the clip is over.
  AudioSource::play_clip_at_point(phone.world(), step, {9, 0, 9}, 0.8f);
  EXPECT_TRUE(rec.last_played("step")->voice.at_point);
  EXPECT_EQ(rec.last_played("step")->voice.position, Vec3(9, 0, 9));
  EXPECT_NE(phone->find("One shot audio"), nullptr);
  phone.run(0.6);
  EXPECT_EQ(phone->find("One shot audio"), nullptr);

  // Without a clip: a warning, nothing played.
  src->clip = nullptr;
  src->play();
  EXPECT_TRUE(phone.log().contains("AudioSource on Monster has no clip to play"));
}

TEST(Audio, MixersExposeOnlyTheirParametersAndReachTheBackEnd) {
  hw::test::Phone phone;
  auto& sys = AudioSystem::of(phone.world());
  MixerRef m = sys.create_mixer("Master", {"Music", "Effects"}, {{"music", 0.0f}, {"volume", 0.0f}});
  EXPECT_TRUE(m->set_float("music", -12.5f));
  EXPECT_FALSE(m->set_float("Music", 3.0f));  // names are case-sensitive
  EXPECT_FLOAT_EQ(sys.recorder()->mixer_value("Master", "music"), -12.5f);
  EXPECT_FALSE(sys.recorder()->has_mixer_value("Master", "Music"));
  float v = 99;
  EXPECT_FALSE(m->get_float("pitch", v));
  EXPECT_EQ(v, 99);
  // A new back end gets the current values.
  auto fresh = std::make_unique<RecordingBackend>();
  RecordingBackend* raw = fresh.get();
  sys.set_backend(std::move(fresh));
  EXPECT_FLOAT_EQ(raw->mixer_value("Master", "music"), -12.5f);
}

}  // namespace
