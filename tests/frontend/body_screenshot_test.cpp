// The players' generated bodies through the real GL renderer under a virtual display: the
// avatar of the game's own template, seen from the side by a camera of the test, standing
// and then walking on the spot (its body held in place, so only its pose can differ).
// Skipped when no display can be started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/scene/camera.hpp"
#include "frontend/frontend.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/avatar/humanoid.hpp"
#include "game/match/match_bodies.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

using namespace hw::engine;

class BodyShot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new VirtualDisplay();
    if (display_->display().empty()) return;
    ::setenv("DISPLAY", display_->display().c_str(), 1);
    log_ = new Logger();
    frontend::FrontendSettings fs;
    fs.window.width = 320;
    fs.window.height = 240;
    fs.window.resizable = false;
    fs.audio = false;
    auto f = frontend::Frontend::open(fs, *log_);
    if (f) {
      frontend_ = f->release();
      // As in the other renderer tests: the GL drivers' threads outlive the tests.
      std::atexit([] { std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1); });
    } else {
      why_ = f.error();
    }
  }
  static void TearDownTestSuite() {
    delete frontend_;
    frontend_ = nullptr;
    delete log_;
    delete display_;
  }
  void SetUp() override {
    if (display_->display().empty()) GTEST_SKIP() << display_->why_not();
    if (!frontend_) GTEST_SKIP() << "no GL window under Xvfb: " << why_;
    auto& rs = world().shared<RenderSettings>();
    rs.ambient_light = Vec3(0.35f);
    rs.background_color = Vec3(0);
    rs.fog = false;
    world().app().graphics.shadows = ShadowMode::Disable;
    world().build([&] {
      auto& sun = world().create_object("Sun");
      sun.transform().set_forward(glm::normalize(Vec3(-1, -1, -0.5f)));
      auto& l = sun.add_component<Light>();
      l.type = LightType::Directional;
      l.intensity = 1.2f;
    });
  }

  World& world() { return phone_.world(); }
  // A camera of the test's own, looking at the origin from `from` and seeing every layer.
  void camera_at(Vec3 from, Vec3 at) {
    world().build([&] {
      auto& o = world().create_object("ShotCamera");
      o.transform().set_position(from);
      o.transform().set_rotation(look_rotation(at - from));
      auto& c = o.add_component<Camera>();
      c.depth = 10;
    });
  }
  // The owner's touch controls would sit over the feet in a small window.
  void hide_touch_controls() {
    phone_.frame();
    if (GameObject* hud = world().find(game::avatar_parts::kHud)) hud->set_active(false);
  }
  Picture shot(const char* name) {
    std::string path = dir_.file(std::string(name) + ".png");
    auto r = frontend_->capture(world(), path);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    Picture p;
    EXPECT_TRUE(p.load(path));
    if (const char* keep = std::getenv("HW_KEEP_SHOTS")) {
      std::filesystem::copy_file(path, std::filesystem::path(keep) / (std::string(name) + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return p;
  }
  // Pixels off the black background, and pixels two pictures disagree on.
  static double drawn(const Picture& p) {
    long n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) n += p.luma(x, y) > 12;
    return static_cast<double>(n) / (p.width * p.height);
  }
  static double differing(const Picture& a, const Picture& b) {
    long n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) n += std::fabs(a.luma(x, y) - b.luma(x, y)) > 30;
    return static_cast<double>(n) / (a.width * a.height);
  }

  static VirtualDisplay* display_;
  static Logger* log_;
  static frontend::Frontend* frontend_;
  static std::string why_;
  Phone phone_;
  TempDir dir_;
};

VirtualDisplay* BodyShot::display_ = nullptr;
Logger* BodyShot::log_ = nullptr;
frontend::Frontend* BodyShot::frontend_ = nullptr;
std::string BodyShot::why_;

TEST_F(BodyShot, AnAvatarMidWalkDiffersFromTheSameAvatarIdle) {
  game::register_avatar_templates(world());
  GameObject* avatar = NetworkSystem::of(world()).instantiate(std::string(game::avatar_names::kAvatarTemplate), Vec3(0),
                                                              quat_identity());
  ASSERT_NE(avatar, nullptr);
  // Held where it stands: the keys move its legs, not its body.
  avatar->get_component<Rigidbody>()->set_constraints(kFreezeAll);
  hide_touch_controls();
  camera_at({3.2f, 1.0f, 0.0f}, {0, 0.9f, 0});
  auto* animator = avatar->get_component<anim::Animator>();
  phone_.run(1.0);
  ASSERT_TRUE(animator->is_in_state("Idle"));
  Picture idle = shot("avatar_idle");
  phone_.input().feed_key(game::avatar_names::kKeyW, true);
  phone_.run(0.6);
  // On to the moment the left foot lands, the legs at their widest.
  for (int i = 0; i < 120 && std::fabs(std::fmod(animator->state_time_s(), 1.0f) - 0.25f) > 0.02f; ++i) phone_.frame();
  ASSERT_TRUE(animator->is_in_state("Walk"));
  Picture walk = shot("avatar_walk");
  EXPECT_GT(drawn(idle), 0.01) << "the idle body is drawn";
  EXPECT_GT(drawn(walk), 0.01) << "the walking body is drawn";
  EXPECT_GT(differing(idle, walk), 0.01) << "a stride shows against the standing pose";
  // Where the legs stand apart in the stride, below the hips, the walk covers more width.
  auto leg_width = [](const Picture& p) {
    int lo = p.width, hi = -1;
    for (int y = p.height * 60 / 100; y < p.height * 73 / 100; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.luma(x, y) > 12) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return hi - lo;
  };
  EXPECT_GT(leg_width(walk), leg_width(idle) + 10);
}

// The Weeper stands taller than an avatar beside it and is drawn in its own pale skin.
TEST_F(BodyShot, TheWeeperTowersOverAnAvatar) {
  game::register_avatar_templates(world());
  GameObject* avatar = NetworkSystem::of(world()).instantiate(std::string(game::avatar_names::kAvatarTemplate),
                                                              Vec3(-0.6f, 0, 0), quat_identity());
  ASSERT_NE(avatar, nullptr);
  avatar->get_component<Rigidbody>()->set_constraints(kFreezeAll);
  hide_touch_controls();
  world().build([&] {
    GameObject& w = world().create_object("Weeper");
    w.transform().set_position({0.6f, 0, 0});
    auto& a = w.add_component<anim::Animator>();
    auto c = std::make_shared<anim::AnimatorController>();
    c->states.push_back(anim::make_clip("Walk", 1.2f, true));
    c->default_state = "Walk";
    a.controller = c;
    game::add_weeper_body(world(), w, 0);
  });
  camera_at({0, 1.4f, 4.5f}, {0, 1.3f, 0});
  phone_.run(1.0);
  Picture p = shot("weeper_and_avatar");
  // The topmost drawn row in the left (avatar) and right (Weeper) halves.
  auto top = [&](int x0, int x1) {
    for (int y = 0; y < p.height; ++y)
      for (int x = x0; x < x1; ++x)
        if (p.luma(x, y) > 12) return y;
    return p.height;
  };
  // Seen from the front, the Weeper (at +X) stands on the left of the picture.
  int weeper_top = top(0, p.width / 2), avatar_top = top(p.width / 2, p.width);
  EXPECT_LT(weeper_top + 20, avatar_top) << "avatar top " << avatar_top << ", Weeper top " << weeper_top;
}

}  // namespace
}  // namespace hw::test
