#include <gtest/gtest.h>

#include <tuple>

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

namespace {

// Music and overall volume: each mixer parameter scales its group, the master scales every
// voice, and a playing source hears a change at once.
TEST(Audio, MixerGroupsScaleTheVoicesRoutedThroughThem) {
  hw::test::Phone phone;
  auto& sys = AudioSystem::of(phone.world());
  RecordingBackend& rec = *sys.recorder();
  MixerRef mixer = sys.create_mixer("Main", {"Master", "Music", "Effects"}, {{"music", 0.0f}, {"volume", 0.0f}});
  mixer->bind("music", "Music");
  sys.set_default_mixer(mixer);
  AudioSource *music = nullptr, *door = nullptr, *routed_fx = nullptr;
  phone->build([&] {
    music = &phone->create_object("Music").add_component<AudioSource>();
    music->clip = make_clip("theme", 60.0f);
    music->loop = true;
    music->output_mixer = mixer;
    music->output_group = "Music";
    door = &phone->create_object("Door").add_component<AudioSource>();  // routed nowhere
    door->clip = make_clip("creak", 60.0f);
    routed_fx = &phone->create_object("Fx").add_component<AudioSource>();
    routed_fx->clip = make_clip("hit", 60.0f);
    routed_fx->output_mixer = mixer;
    routed_fx->output_group = "Effects";
  });
  phone.frame();
  auto gain = [&](AudioSource* s) {
    const Voice* v = rec.last_update(s->game_object().id());
    return v ? v->mix_gain : -1.0f;
  };
  struct Case {
    float music_db, volume_db;
    float music, door, fx;
  };
  for (Case c : {Case{0, 0, 1, 1, 1}, Case{-80, 0, 0, 1, 1}, Case{-20, 0, 0.1f, 1, 1}, Case{0, -20, 0.1f, 0.1f, 0.1f},
                 Case{-20, -20, 0.01f, 0.1f, 0.1f}, Case{0, -80, 0, 0, 0}, Case{6, 0, 1, 1, 1}}) {
    ASSERT_TRUE(mixer->set_float("music", c.music_db));
    ASSERT_TRUE(mixer->set_float("volume", c.volume_db));
    // No frame has passed: the change reached the back end with the parameter.
    EXPECT_NEAR(gain(music), c.music, 1e-4f) << c.music_db << " / " << c.volume_db;
    EXPECT_NEAR(gain(door), c.door, 1e-4f) << c.music_db << " / " << c.volume_db;
    EXPECT_NEAR(gain(routed_fx), c.fx, 1e-4f) << c.music_db << " / " << c.volume_db;
  }
  // A one-shot starts at the present gain.
  mixer->set_float("volume", -20.0f);
  door->play_one_shot(make_clip("slam", 1.0f));
  ASSERT_NE(rec.last_played("slam"), nullptr);
  EXPECT_NEAR(rec.last_played("slam")->voice.mix_gain, 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(decibels_to_gain(-120.0f), 0.0f);

  // A 0..1 slider's mixer: level parameters are fractions of full volume.
  MixerRef levels = sys.create_mixer("Sliders", {"Master", "Music"}, {{"music", 1.0f}, {"volume", 1.0f}});
  levels->bind("music", "Music", AudioMixer::Curve::Level);
  levels->bind("volume", "Master", AudioMixer::Curve::Level);
  music->output_mixer = levels;
  for (auto [m, v, expected] : {std::tuple{1.0f, 1.0f, 1.0f},
                                {0.5f, 1.0f, 0.5f},
                                {0.5f, 0.5f, 0.25f},
                                {0.0f, 1.0f, 0.0f},
                                {2.0f, -1.0f, 0.0f}}) {
    levels->set_float("music", m);
    levels->set_float("volume", v);
    EXPECT_NEAR(gain(music), expected, 1e-5f) << m << " / " << v;
  }
}

}  // namespace
