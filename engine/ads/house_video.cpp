#include "engine/ads/house_video.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_factory.hpp"

namespace hw::engine::ads {

namespace {

// The clip's lines, one every few seconds.
constexpr std::array<const char*, 4> kTaglines = {"Four friends. One forest. One night.", "Find the four pages.",
                                                  "Hide. It is listening.", "Even the dead come back."};

ui::Image& block(World& w, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 offset, Color c) {
  GameObject& o = ui::make_image(w, parent, name, {anchor, size, offset});
  auto& img = *o.get_component<ui::Image>();
  img.color = c;
  img.raycast_target = false;
  return img;
}

ui::Text& caption(World& w, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 offset,
                  const std::string& text, int font) {
  GameObject& o = ui::make_text(w, parent, name, {anchor, size, offset}, text);
  auto& t = *o.get_component<ui::Text>();
  t.font_size = font;
  t.alignment = ui::TextAlign::MiddleCenter;
  t.color = Color(0.92f, 0.93f, 0.97f, 1);
  return t;
}

}  // namespace

void HouseVideoProvider::start(World& world, AdsSystem& ads) {
  if (state_ == State::Showing) return;  // the one on screen carries on; the next loads after it
  load(world, ads);
}

void HouseVideoProvider::load(World&, AdsSystem&) {
  if (state_ == State::Showing) return;
  state_ = State::Loading;
  timer_s_ = 0;
}

bool HouseVideoProvider::show(World& world, AdsSystem& ads) {
  if (state_ != State::Loaded) return false;
  state_ = State::Showing;
  watched_s_ = 0;
  finished_ = false;
  build_panel(world);
  animate(0);
  ads.post(AdEvent::Shown);
  return true;
}

void HouseVideoProvider::update(World& world, AdsSystem& ads, float dt_s) {
  switch (state_) {
    case State::Idle: break;
    case State::Loading:
      timer_s_ += dt_s;
      if (timer_s_ >= settings_.load_s) {
        state_ = State::Loaded;
        timer_s_ = 0;
        ads.post(AdEvent::Loaded);
      }
      break;
    case State::Loaded:
      timer_s_ += dt_s;
      if (timer_s_ >= settings_.expire_s) {
        ads.post(AdEvent::Expired);
        load(world, ads);
      }
      break;
    case State::Showing: {
      if (!panel_) {
        // The panel went with its scene: the video ends there, unwatched if it was not over.
        state_ = State::Idle;
        ads.post(AdEvent::Closed, finished_);
        load(world, ads);
        return;
      }
      watched_s_ = std::min(watched_s_ + dt_s, settings_.length_s);
      if (!finished_ && watched_s_ >= settings_.length_s) {
        finished_ = true;
        ads.post(AdEvent::Finished);
      }
      animate(watched_s_);
      break;
    }
  }
}

void HouseVideoProvider::close(World& world, AdsSystem& ads) {
  if (state_ != State::Showing) return;
  if (GameObject* p = panel_.get()) world.destroy(*p);
  panel_ = {};
  state_ = State::Idle;
  ads.post(AdEvent::Closed, finished_);
  load(world, ads);
}

void HouseVideoProvider::click(AdsSystem& ads) {
  if (state_ == State::Showing) ads.post(AdEvent::Clicked);
}

void HouseVideoProvider::build_panel(World& w) {
  w.build([&] {
    GameObject& canvas = ui::make_canvas(w, "HouseVideo", settings_.sort_order);
    // Kept across a scene switch until closed: the reward must not be lost to a load.
    w.dont_destroy_on_load(canvas);
    canvas.add_component<HouseVideoPanel>();
    // The sky takes the whole screen and every tap that misses the buttons: a tap on the
    // clip is a click on the advert, and none reaches the game's world underneath.
    GameObject& sky = ui::make_panel(w, canvas, "HouseVideoSky", true);
    sky.get_component<ui::Image>()->color = Color(0.03f, 0.04f, 0.1f, 1);
    sky.add_component<ui::Button>().on_click.add_call(*canvas.get_component<HouseVideoPanel>(), "Click");
    block(w, sky, "HouseVideoMoon", {0.78f, 0.78f}, {110, 110}, {0, 0}, Color(0.86f, 0.88f, 0.95f, 1));
    // The forest: a row of trunks with their crowns, drifting slowly sideways.
    GameObject& trees = ui::make_rect(w, sky, "HouseVideoTrees", {{0.5f, 0.0f}, {1600, 420}, {0, 210}});
    for (int i = 0; i < 11; ++i) {
      float x = -750.0f + i * 150.0f + (i % 3) * 18.0f;
      float h = 260.0f + (i * 37 % 5) * 30.0f;
      Color bark(0.02f, 0.03f, 0.04f, 1), crown(0.03f, 0.07f, 0.06f, 1);
      block(w, trees, "Trunk" + std::to_string(i), {0.5f, 0.0f}, {26, h}, {x, h * 0.5f}, bark);
      block(w, trees, "Crown" + std::to_string(i), {0.5f, 0.0f}, {110, 120}, {x, h}, crown);
    }
    // The Weeper among the trees: it comes closer as the clip runs, off to the left, where
    // even at its nearest its head stays clear of the title and the tagline.
    GameObject& weeper = ui::make_rect(w, sky, "HouseVideoWeeper", {{0.16f, 0.0f}, {60, 300}, {0, 150}});
    block(w, weeper, "Body", {0.5f, 0.0f}, {60, 240}, {0, 120}, Color(0.72f, 0.7f, 0.66f, 1));
    block(w, weeper, "Head", {0.5f, 0.0f}, {46, 56}, {0, 270}, Color(0.8f, 0.78f, 0.74f, 1));
    block(w, weeper, "Eyes", {0.5f, 0.0f}, {30, 8}, {0, 276}, Color(0.05f, 0.02f, 0.02f, 1));
    // The ground in front.
    block(w, sky, "HouseVideoGround", {0.5f, 0.0f}, {1600, 70}, {0, 35}, Color(0.02f, 0.02f, 0.03f, 1));
    title_ = caption(w, sky, "HouseVideoTitle", {0.5f, 0.62f}, {900, 120}, {0, 0}, "HUSHWOOD", 96).ref<ui::Text>();
    title_->bold = true;
    tagline_ =
        caption(w, sky, "HouseVideoTagline", {0.5f, 0.47f}, {1000, 60}, {0, 0}, kTaglines[0], 38).ref<ui::Text>();
    // What the viewer needs: how long to the reward, a way out, and the link.
    GameObject& bar_back = ui::make_image(w, canvas, "HouseVideoProgressBack", {{0.5f, 1.0f}, {1280, 10}, {0, -5}});
    bar_back.get_component<ui::Image>()->color = Color(0.15f, 0.15f, 0.2f, 1);
    bar_back.get_component<ui::Image>()->raycast_target = false;
    GameObject& bar = ui::make_image(w, canvas, "HouseVideoProgress", {{0.5f, 1.0f}, {1280, 10}, {0, -5}});
    auto& fill = *bar.get_component<ui::Image>();
    fill.color = Color(0.95f, 0.75f, 0.25f, 1);
    fill.fill = ui::ImageFill::Filled;
    fill.fill_amount = 0;
    fill.raycast_target = false;
    progress_ = fill.ref<ui::Image>();
    GameObject& count_back =
        ui::make_image(w, canvas, "HouseVideoCountdownBack", {{0.0f, 1.0f}, {320, 64}, {190, -52}});
    count_back.get_component<ui::Image>()->color = Color(0, 0, 0, 0.55f);
    count_back.get_component<ui::Image>()->raycast_target = false;
    countdown_ = caption(w, count_back, "HouseVideoCountdown", {0.5f, 0.5f}, {300, 60}, {0, 0}, "", 30).ref<ui::Text>();
    GameObject& close =
        ui::make_button(w, canvas, "HouseVideoClose", {{1.0f, 1.0f}, {200, 70}, {-120, -55}}, settings_.close_caption);
    close.get_component<ui::Image>()->color = Color(0.12f, 0.12f, 0.16f, 0.92f);
    close.transform().child(0)->game_object().get_component<ui::Text>()->font_size = 30;
    close.get_component<ui::Button>()->on_click.add_call(*canvas.get_component<HouseVideoPanel>(), "Close");
    GameObject& info =
        ui::make_button(w, canvas, "HouseVideoInfo", {{0.5f, 0.0f}, {320, 70}, {0, 130}}, settings_.info_caption);
    info.get_component<ui::Image>()->color = Color(0.45f, 0.1f, 0.1f, 0.95f);
    info.transform().child(0)->game_object().get_component<ui::Text>()->font_size = 32;
    info.get_component<ui::Button>()->on_click.add_call(*canvas.get_component<HouseVideoPanel>(), "Click");
    panel_ = canvas.ref();
    trees_ = trees.ref();
    weeper_ = weeper.ref();
  });
}

void HouseVideoProvider::animate(float t) {
  const float length = std::max(settings_.length_s, 0.01f);
  if (ui::Text* c = countdown_.get()) {
    int left = static_cast<int>(std::ceil(std::max(0.0f, length - t)));
    c->set_text(finished_ ? settings_.done_caption : settings_.reward_caption + " " + std::to_string(left) + " s");
  }
  if (ui::Image* p = progress_.get()) p->fill_amount = std::clamp(t / length, 0.0f, 1.0f);
  if (ui::Text* l = tagline_.get()) {
    auto i = static_cast<std::size_t>(t / length * kTaglines.size());
    l->set_text(kTaglines[std::min(i, kTaglines.size() - 1)]);
  }
  if (ui::Text* title = title_.get()) title->color.a = std::clamp(t / 1.5f, 0.0f, 1.0f);
  if (GameObject* trees = trees_.get())
    if (auto* rt = trees->get_component<ui::RectTransform>()) rt->anchored_position.x = -std::fmod(t * 12.0f, 150.0f);
  if (GameObject* weeper = weeper_.get()) {
    // From far among the trunks to close in front, in the clip's last third.
    float near = std::clamp((t / length - 0.3f) / 0.7f, 0.0f, 1.0f);
    weeper->transform().set_local_scale(Vec3(0.5f + near * 0.9f, 0.5f + near * 0.9f, 1));
  }
}

void HouseVideoPanel::Close() {
  if (auto* ads = world().system<AdsSystem>())
    if (auto* house = dynamic_cast<HouseVideoProvider*>(ads->provider())) {
      house->close(world(), *ads);
      return;
    }
  world().destroy(game_object());
}

void HouseVideoPanel::Click() {
  if (auto* ads = world().system<AdsSystem>())
    if (auto* house = dynamic_cast<HouseVideoProvider*>(ads->provider())) house->click(*ads);
}

}  // namespace hw::engine::ads
