// Generated sounds: reproducible, with the character each is made for, cached on disk; the
// match's footsteps follow the ground and the heart races while the monster hunts.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "../match/match_fixture.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/pcm_clip.hpp"
#include "engine/content/content_cache.hpp"
#include "engine/ui/button_feedback.hpp"
#include "game/avatar/anim_sync.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/menu_loader.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/hiding.hpp"
#include "game/match/level_triggers.hpp"
#include "game/match/local_avatar.hpp"
#include "game/sound/game_sounds.hpp"
#include "game/sound/match_sounds.hpp"
#include "game/sound/sound_recipes.hpp"
#include "support/phone.hpp"

namespace hw::game::sound {
namespace {

using engine::audio::PcmClip;

// The power-weighted mean frequency (Hz) of a clip, by a plain DFT over its loudest
// second: enough to tell a thump from a hiss.
float spectral_centroid(const PcmClip& c) {
  const std::size_t n = std::min<std::size_t>(c.samples.size(), 2048);
  // The loudest window of n samples.
  std::size_t best = 0;
  double best_e = -1;
  for (std::size_t at = 0; at + n <= c.samples.size(); at += n / 2) {
    double e = 0;
    for (std::size_t i = 0; i < n; ++i) e += double(c.samples[at + i]) * c.samples[at + i];
    if (e > best_e) best_e = e, best = at;
  }
  double num = 0, den = 0;
  for (std::size_t k = 1; k < n / 2; k += 3) {
    std::complex<double> acc = 0;
    for (std::size_t i = 0; i < n; ++i)
      acc += double(c.samples[best + i]) * std::polar(1.0, -2.0 * M_PI * double(k) * double(i) / double(n));
    double p = std::norm(acc), hz = double(k) * c.sample_rate / double(n);
    num += p * hz;
    den += p;
  }
  return den > 0 ? float(num / den) : 0.0f;
}

float rms(const PcmClip& c) {
  double e = 0;
  for (auto s : c.samples) e += double(s) * s;
  return c.samples.empty() ? 0.0f : float(std::sqrt(e / double(c.samples.size())) / 32768.0);
}

PcmClip made(engine::audio::ClipBank& bank, engine::content::ContentCache& cache, const std::string& name) {
  auto p = bank.pcm(name, cache);
  EXPECT_NE(p, nullptr) << name;
  return p ? *p : PcmClip{};
}

TEST(GameSounds, EveryClipIsReproducibleAudibleAndAsLongAsItsClipSays) {
  engine::World a, b;
  register_game_sounds(a);
  register_game_sounds(b);
  auto& bank_a = a.shared<engine::audio::ClipBank>();
  auto& bank_b = b.shared<engine::audio::ClipBank>();
  std::set<std::uint64_t> distinct;
  for (const std::string& name : generated_clip_names()) {
    SCOPED_TRACE(name);
    PcmClip x = made(bank_a, a.shared<engine::content::ContentCache>(), name);
    PcmClip y = made(bank_b, b.shared<engine::content::ContentCache>(), name);
    EXPECT_EQ(engine::audio::encode_pcm(x), engine::audio::encode_pcm(y)) << "same seed, same bytes";
    EXPECT_GT(rms(x), 0.01f) << "audible";
    int peak = 0;
    for (auto s : x.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32767) << "no clipping";
    EXPECT_NEAR(x.length_s(), generated_clip(name)->length_s, 0.01f);
    distinct.insert(engine::content::fnv1a64(engine::audio::encode_pcm(x)));
  }
  EXPECT_EQ(distinct.size(), generated_clip_names().size()) << "each variation is its own sound";
}

TEST(GameSounds, EachSoundHasTheCharacterItIsMadeFor) {
  const std::uint64_t seed = 11;
  float growl_c = spectral_centroid(growl(seed));
  float heart_c = spectral_centroid(heartbeat(seed));
  float wood_c = spectral_centroid(footstep(Surface::Wood, seed));
  float grass_c = spectral_centroid(footstep(Surface::Grass, seed));
  float gravel_c = spectral_centroid(footstep(Surface::Gravel, seed));
  float cricket_c = spectral_centroid(crickets(seed));
  EXPECT_GT(growl_c, 150.0f);
  EXPECT_LT(growl_c, 1000.0f) << "a low voice, not a hiss";
  EXPECT_LT(heart_c, 150.0f) << "a heartbeat is a thump";
  EXPECT_GT(gravel_c, 2.0f * wood_c) << "gravel grinds, boards knock";
  EXPECT_GT(grass_c, wood_c);
  EXPECT_GT(cricket_c, 3500.0f);

  // The growl's voice sits in 60-110 Hz: the strongest autocorrelation lag says so.
  PcmClip g = growl(seed);
  std::size_t mid = g.samples.size() / 2, win = 2048;
  int best_lag = 0;
  double best = -1;
  for (int lag = g.sample_rate / 400; lag <= g.sample_rate / 40; ++lag) {
    double acc = 0;
    for (std::size_t i = 0; i < win; ++i) acc += double(g.samples[mid + i]) * g.samples[mid + i + std::size_t(lag)];
    if (acc > best) best = acc, best_lag = lag;
  }
  float f0 = float(g.sample_rate) / float(best_lag);
  EXPECT_GT(f0, 55.0f);
  EXPECT_LT(f0, 120.0f);

  // Loops join without a step: the last sample leads into the first.
  for (const PcmClip& loop : {wind(seed), crickets(seed), menu_drone(seed), engine_loop(seed), skid(seed)}) {
    int jump = std::abs(int(loop.samples.back()) - int(loop.samples.front()));
    int typical = 0;
    for (std::size_t i = 1; i < loop.samples.size(); i += 97)
      typical = std::max(typical, std::abs(int(loop.samples[i]) - int(loop.samples[i - 1])));
    EXPECT_LE(jump, typical + 200);
  }
}

TEST(GameSounds, AWarmStartLoadsTheClipsInsteadOfMakingThem) {
  test::TempDir dir;
  std::vector<std::uint8_t> first;
  {
    engine::World w;
    register_game_sounds(w);
    auto& cache = w.shared<engine::content::ContentCache>();
    cache.set_directory(dir.path().string());
    auto p = w.shared<engine::audio::ClipBank>().pcm("growl", cache);
    ASSERT_NE(p, nullptr);
    first = engine::audio::encode_pcm(*p);
    EXPECT_EQ(cache.stats().generated, 1);
  }
  engine::World w;
  register_game_sounds(w);
  auto& cache = w.shared<engine::content::ContentCache>();
  cache.set_directory(dir.path().string());
  auto p = w.shared<engine::audio::ClipBank>().pcm("growl", cache);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cache.stats().generated, 0);
  EXPECT_EQ(cache.stats().loaded, 1);
  EXPECT_EQ(engine::audio::encode_pcm(*p), first);
}

TEST(GameSounds, TheAudioBackEndGetsGeneratedSamplesByClipName) {
  // A back end that asks for the samples of what it plays, as OpenAL does.
  struct Asking : engine::audio::RecordingBackend {
    engine::audio::ClipSource source;
    std::vector<std::size_t> sizes;
    void set_clip_source(engine::audio::ClipSource s) override { source = std::move(s); }
    void play(const engine::audio::Voice& v, double t) override {
      auto p = source ? source(v.clip->name) : nullptr;
      sizes.push_back(p ? p->samples.size() : 0);
      RecordingBackend::play(v, t);
    }
  };
  engine::World w;
  register_game_sounds(w);
  auto backend = std::make_unique<Asking>();
  Asking* b = backend.get();
  engine::audio::AudioSystem::of(w).set_backend(std::move(backend));
  engine::audio::AudioSystem::of(w).play_flat(generated_clip("click"));
  engine::audio::AudioSystem::of(w).play_flat(engine::audio::make_clip("no_such_clip", 1));
  ASSERT_EQ(b->sizes.size(), 2u);
  EXPECT_GT(b->sizes[0], 1000u);
  EXPECT_EQ(b->sizes[1], 0u);
}

// Every clip the scenes, templates and level files name, read where the game keeps them.
std::set<std::string> clips_in_scene(engine::World& w) {
  std::set<std::string> out;
  auto add = [&](const engine::audio::ClipRef& c) {
    if (c) out.insert(c->name);
  };
  for (auto* s : w.find_objects_of_type<engine::audio::AudioSource>()) add(s->clip);
  for (auto* s : w.find_objects_of_type<stepsound>())
    for (auto& c : s->clips) add(c);
  for (auto* m : w.find_objects_of_type<monster>())
    for (auto& c : m->footsounds) add(c);
  for (auto* t : w.find_objects_of_type<TriggerSound>()) add(t->m_Sound);
  for (auto* t : w.find_objects_of_type<TriggerAnimSound>()) add(t->m_Sound);
  for (auto* h : w.find_objects_of_type<Hiding_System>()) add(h->Sound);
  for (auto* l : w.find_objects_of_type<MenuLoader>()) add(l->din);
  for (auto* n : w.find_objects_of_type<NightAmbience>()) add(n->wind), add(n->crickets), add(n->owl), add(n->page);
  for (auto* h : w.find_objects_of_type<Heartbeat>()) add(h->beat);
  for (auto* f : w.find_objects_of_type<SurfaceFootsteps>())
    for (auto& [surface, set] : f->sets)
      for (auto& c : set) add(c);
  add(w.shared<engine::ui::ButtonFeedback>().click);
  return out;
}

void collect_json_clips(const nlohmann::json& j, std::set<std::string>& out) {
  static const std::set<std::string> fields = {"EngineSound",  "skidSound",  "clip",          "MountSound",
                                               "unMountSound", "ErrorSound", "DoorOpenSound", "DoorCloseSound",
                                               "SkidSound",    "Buy",        "Spray"};
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (fields.count(it.key()) && it->is_string()) out.insert(it->get<std::string>());
      collect_json_clips(*it, out);
    }
  } else if (j.is_array()) {
    for (auto& e : j) collect_json_clips(e, out);
  }
}

TEST(GameSounds, EveryClipTheScenesAndLevelFilesNameIsMade) {
  test::Phone phone;
  register_game_sounds(phone.world());
  register_scenes(phone.world(), testing::test_scene_settings());
  phone->scenes().load(scene_index::kMenu);
  phone.frames(2);
  std::set<std::string> named = clips_in_scene(phone.world());
  EXPECT_TRUE(named.count("menu_music") && named.count("din") && named.count("click"));
  ASSERT_TRUE(testing::press(phone, "SoloButton"));
  for (int i = 0; i < 600 && testing::scene(phone) != scene_index::kMatch; ++i) phone.frame();
  for (int i = 0; i < 300 && !find_local_avatar(phone.world()); ++i) phone.frame();
  phone.frames(3);
  std::set<std::string> match = clips_in_scene(phone.world());
  EXPECT_TRUE(match.count("growl") && match.count("footstep1") && match.count("monsterstep1") && match.count("hide"))
      << "the monster, the avatar template and the hiding spots were seen";
  named.insert(match.begin(), match.end());
  for (const char* file : {"/assets/workshop/garage.json", "/assets/levels/match.json"}) {
    std::ifstream in(testing::source_dir() + file);
    collect_json_clips(nlohmann::json::parse(in, nullptr, false), named);
  }
  EXPECT_TRUE(named.count("engine_loop") && named.count("skid") && named.count("spray"));
  auto& bank = phone->shared<engine::audio::ClipBank>();
  for (const std::string& n : named) EXPECT_TRUE(bank.has(n)) << "no sound is made for the clip \"" << n << "\"";
}

// ---- in the match -------------------------------------------------------------------------

TEST(SurfaceFootsteps, TheGroundUnderTheAvatarChoosesItsStepClips) {
  test::Phone phone;
  engine::World& w = phone.world();
  engine::GameObject* avatar = nullptr;
  stepsound* steps = nullptr;
  w.build([&] {
    auto& zone = w.create_object("Boards");
    zone.transform().set_position({10, 1, 0});
    auto& z = zone.add_component<SurfaceZone>();
    z.size = {4, 2, 4};
    z.surface = "wood";
    auto& f = w.create_object("Night Sounds").add_component<SurfaceFootsteps>();
    for (const char* s : {"grass", "wood", "gravel"})
      for (auto& n : step_clip_names(s)) f.sets[s].push_back(generated_clip(n));
    avatar = &w.create_object("Avatar");
    avatar->add_component<engine::audio::AudioSource>().play_on_awake = false;
    steps = &avatar->add_component<stepsound>();
    steps->clips = {generated_clip("footstep1")};
  });
  auto* rec = engine::audio::AudioSystem::of(w).recorder();
  auto last_step = [&] {
    rec->clear();
    steps->call_method("Step");  // as the walk animation's event does
    return rec->played().empty() ? std::string() : rec->played().back().voice.clip->name;
  };
  phone.run(0.25);  // a look at the ground
  EXPECT_EQ(last_step().rfind("footstep", 0), 0u) << "grass outside every zone";
  avatar->transform().set_position({10.5f, 0, 1});
  phone.run(0.25);  // a look at the ground
  for (int i = 0; i < 8; ++i) EXPECT_EQ(last_step().rfind("step_wood", 0), 0u);
  avatar->transform().set_position({20, 0, 0});
  phone.run(0.25);  // a look at the ground
  EXPECT_EQ(last_step().rfind("footstep", 0), 0u) << "back on the grass";
}

TEST(Heartbeat, SilentWhenCalmBeatsFasterTheLongerTheMonsterHuntsThenCalmsDown) {
  testing::MonsterLevel l(true, {0, 0, 25});
  Heartbeat* heart = nullptr;
  l.w.build([&] {
    heart = &l.w.create_object("Heartbeat").add_component<Heartbeat>();
    heart->beat = generated_clip("heartbeat");
  });
  auto* rec = engine::audio::AudioSystem::of(l.w).recorder();
  auto beats_in = [&](double seconds) {
    int before = rec->play_count("heartbeat");
    l.phone.run(seconds);
    return rec->play_count("heartbeat") - before;
  };
  l.m->alertness = 1000;  // keep it from noticing anyone by itself
  EXPECT_EQ(beats_in(3.0), 0) << "calm";
  l.m->state = "chase";
  int early = beats_in(3.0);
  EXPECT_TRUE(heart->chased());
  l.phone.run(3.0);
  int late = beats_in(3.0);
  EXPECT_GE(early, 3);
  EXPECT_GT(late, early + 1) << "the heart races as the chase goes on";
  EXPECT_GT(heart->bpm(), 110.0f);
  // The hunt ends: the heart slows and falls silent.
  l.m->state = "search";
  l.m->wait = 1000;
  l.phone.run(12.0);
  EXPECT_FALSE(heart->chased());
  EXPECT_EQ(beats_in(3.0), 0);
}

TEST(Heartbeat, MyHeartRacesWhenIAmTheHuntedHoweverFarAndNotForAFarHuntOfSomeoneElse) {
  testing::MonsterLevel l(true, {0, 0, 30});
  Heartbeat* heart = nullptr;
  engine::GameObject* other = nullptr;
  l.w.build([&] {
    heart = &l.w.create_object("Heartbeat").add_component<Heartbeat>();
    heart->beat = generated_clip("heartbeat");
    heart->hear_distance_m = 20;
    other = &testing::make_match_avatar(l.w, {0, 0, -30}, "Friend");
  });
  // My ears are on my avatar's camera.
  l.avatar->transform().find("PlayerCamera")->game_object().add_component<engine::audio::AudioListener>();
  l.m->alertness = 1000;
  l.phone.frame();
  struct Case {
    const char* what;
    engine::GameObject* target;
    bool chased;
  };
  for (const Case& c : {Case{"the monster 30 m off hunts me", l.avatar, true},
                        Case{"it hunts my friend 30 m the other way", other, false}}) {
    l.m->player = c.target->ref();
    l.m->state = "chase";
    l.phone.run(0.3);
    EXPECT_EQ(heart->chased(), c.chased) << c.what;
    l.m->state = "search";
    l.m->wait = 1000;
    l.phone.run(12.0);
  }
}

}  // namespace
}  // namespace hw::game::sound
