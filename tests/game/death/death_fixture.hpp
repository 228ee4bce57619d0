#pragma once
// Worlds for death and revival: a solo match of the real scenes, with the scripted video
// provider under a valid key, and helpers to read an avatar's death state.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ads/scripted_video.hpp"
#include "engine/ai/health.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/canvas.hpp"
#include "game/avatar/custom_character_controller.hpp"
#include "game/core/pref_keys.hpp"
#include "game/death/death_names.hpp"
#include "game/death/diepanel.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/local_avatar.hpp"
#include "game/scenes/register_scenes.hpp"

namespace hw::game::testing {

inline constexpr const char* kTestAppKey = "0123456789abcdef0123456789ABCDEF0123456789abcdef";

// Puts the scripted provider in `w`'s video service, under a valid key.
inline engine::ads::ScriptedVideoProvider& scripted_videos(engine::World& w) {
  auto provider = std::make_unique<engine::ads::ScriptedVideoProvider>();
  auto* p = provider.get();
  auto& ads = engine::ads::AdsSystem::of(w);
  ads.set_provider(std::move(provider));
  ads.set_app_key(kTestAppKey);
  return *p;
}

inline engine::ui::Canvas* death_canvas(engine::World& w) {
  engine::GameObject* o = w.find(death_names::kCanvasDie);
  return o ? o->get_component<engine::ui::Canvas>() : nullptr;
}
inline bool panel_shown(engine::World& w) {
  auto* c = death_canvas(w);
  return c && c->enabled();
}
inline bool is_dead(engine::GameObject& avatar) {
  auto* r = avatar.get_component<engine::DamageReceiver>();
  return r && r->dead;
}
// The layers of the avatar object and of its eight body parts.
inline std::vector<int> body_layers(engine::GameObject& avatar) {
  std::vector<int> out{avatar.layer()};
  auto* c = avatar.get_component<CustomCharacterController>();
  for (auto* p :
       {&c->player1, &c->player2, &c->player3, &c->player4, &c->player5, &c->player6, &c->player7, &c->player8})
    out.push_back(p->get() ? p->get()->layer() : -1);
  return out;
}
inline std::vector<int> layers_of(int avatar, int parts) {
  std::vector<int> out{avatar};
  out.insert(out.end(), 8, parts);
  return out;
}
inline int bodies(engine::World& w) {
  int n = 0;
  for (engine::GameObject* o : w.root_objects())
    if (o->active_in_hierarchy() && !o->destroy_pending() && o->name() == death_names::kBodyInstance) ++n;
  return n;
}
inline engine::GameObject* body(engine::World& w) { return w.find(death_names::kBodyInstance); }

// Solo play into the match: the real scenes and level, the scripted videos.
struct SoloDeath {
  test::Phone phone;
  engine::World& w = phone.world();
  engine::ads::ScriptedVideoProvider& videos;
  explicit SoloDeath(std::deque<engine::ads::Fill> script = {}) : videos(scripted_videos(phone.world())) {
    videos.script = std::move(script);
    phone.log().set_capture(true);
    register_scenes(w, test_scene_settings());
    w.scenes().load(scene_index::kMenu);
    phone.frames(2);
    EXPECT_TRUE(press(phone, "SoloButton"));
    for (int i = 0; i < 600 && scene(phone) != scene_index::kMatch; ++i) phone.frame();
    EXPECT_EQ(scene(phone), scene_index::kMatch) << log_text();
    for (int i = 0; i < 300 && !find_local_avatar(w); ++i) phone.frame();
    EXPECT_NE(find_local_avatar(w), nullptr) << log_text();
    phone.frames(5);
  }
  // The captured log, for a failure's message.
  std::string log_text() {
    std::string out;
    for (const auto& l : phone.log().captured()) out += std::string(l.category) + ": " + l.text + "\n";
    return out;
  }
  engine::GameObject& me() {
    engine::GameObject* a = find_local_avatar(w);
    EXPECT_NE(a, nullptr);
    return *a;
  }
  diepanel& panel() { return *me().get_component<diepanel>(); }
  void kill() { me().get_component<engine::Health>()->TakeDamage(1000); }
  void teleport(const engine::Vec3& p) {
    me().transform().set_position(p);
    if (auto* b = me().get_component<engine::Rigidbody>()) b->set_velocity(engine::Vec3(0));
  }
  engine::Vec3 place_of_death() {
    return {keys::get(w.prefs(), keys::kPosX), keys::get(w.prefs(), keys::kPosY), keys::get(w.prefs(), keys::kPosZ)};
  }
};

}  // namespace hw::game::testing
