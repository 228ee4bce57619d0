// The rewarded-video service: the key check, events delivered on the main thread at the next
// frame, the scripted provider's fills, and the house video's countdown, early close,
// finish and expiry.
#include "engine/ads/rewarded_video.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/ads/house_video.hpp"
#include "engine/ads/scripted_video.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/tap_targets.hpp"
#include "support/phone.hpp"

namespace hw::engine::ads {
namespace {

const std::string kKey = "0123456789abcdef0123456789ABCDEF0123456789abcdef";

// Records what it hears; initialises again on a failed load, as the death panel does.
struct Receiver : Component, RewardedVideoCallbacks {
  std::vector<std::string> heard;
  bool retry = false;
  void on_rewarded_video_loaded() override { heard.push_back("loaded"); }
  void on_rewarded_video_failed_to_load() override {
    heard.push_back("failed");
    if (retry) AdsSystem::of(world()).initialize(AdsSystem::of(world()).app_key(), kRewardedVideo);
  }
  void on_rewarded_video_show_failed() override { heard.push_back("show failed"); }
  void on_rewarded_video_shown() override { heard.push_back("shown"); }
  void on_rewarded_video_clicked() override { heard.push_back("clicked"); }
  void on_rewarded_video_closed(bool finished) override {
    heard.push_back(finished ? "closed watched" : "closed early");
  }
  void on_rewarded_video_finished() override { heard.push_back("finished"); }
  void on_rewarded_video_expired() override { heard.push_back("expired"); }
};

struct Ads {
  test::Phone phone;
  World& w = phone.world();
  AdsSystem& ads = AdsSystem::of(w);
  Receiver* r = nullptr;
  Ads() {
    phone.log().set_capture(true);
    w.build([&] { r = &w.create_object("Receiver").add_component<Receiver>(); });
    ads.set_rewarded_video_callbacks(*r);
  }
  std::vector<std::string> take() {
    auto out = r->heard;
    r->heard.clear();
    return out;
  }
};

using Heard = std::vector<std::string>;

TEST(RewardedVideo, OnlyAKeyOf48HexadecimalCharactersIsAccepted) {
  struct {
    std::string key;
    bool ok;
  } cases[] = {{kKey, true},
               {std::string(48, 'F'), true},
               {"", false},
               {kKey.substr(1), false},
               {kKey + "0", false},
               {kKey.substr(0, 47) + "g", false},
               {kKey.substr(0, 47) + " ", false}};
  for (const auto& c : cases) EXPECT_EQ(is_valid_app_key(c.key), c.ok) << '"' << c.key << '"';
}

TEST(RewardedVideo, ABadKeyIsRefusedAtStartAndEveryLoadFailsWithoutSpinning) {
  Ads a;
  auto scripted = std::make_unique<ScriptedVideoProvider>();
  ScriptedVideoProvider& videos = *scripted;
  a.ads.set_provider(std::move(scripted));
  a.ads.set_app_key("not-a-key");
  EXPECT_EQ(a.phone.log().count(
                "Rewarded video: the application key is refused: it must be 48 hexadecimal characters, this one has 9 "
                "characters; no video will load"),
            1);
  a.r->retry = true;
  a.ads.initialize(a.ads.app_key(), kRewardedVideo);
  EXPECT_TRUE(a.take().empty()) << "delivered at the next frame, not inside the call";
  a.phone.frame();
  EXPECT_EQ(a.take(), Heard{"failed"});
  a.phone.run(2.0);
  EXPECT_TRUE(a.take().empty()) << "a receiver that initialises again on each failure waits out the retry delay";
  a.phone.run(3.5);
  EXPECT_EQ(a.take(), Heard{"failed"});
  EXPECT_EQ(videos.starts, 0) << "the provider never sees a refused key";
  EXPECT_FALSE(a.ads.is_loaded(kRewardedVideo));
  a.ads.show(kRewardedVideo);
  a.phone.frame();
  EXPECT_EQ(a.take(), Heard{"show failed"});
}

TEST(RewardedVideo, NoFillFailureShowFailureAndExpiryFromTheScript) {
  Ads a;
  auto scripted = std::make_unique<ScriptedVideoProvider>();
  ScriptedVideoProvider& videos = *scripted;
  videos.script = {Fill::NoFill, Fill::Expires, Fill::ShowFails, Fill::Video};
  a.ads.set_provider(std::move(scripted));
  a.ads.set_app_key(kKey);
  a.ads.initialize(kKey, kRewardedVideo);
  a.phone.frame();
  EXPECT_EQ(a.take(), Heard{"failed"});
  a.ads.load(kRewardedVideo);
  a.phone.frame();
  EXPECT_EQ(a.take(), (Heard{"loaded", "expired"}));
  EXPECT_FALSE(a.ads.is_loaded(kRewardedVideo));
  a.ads.load(kRewardedVideo);
  a.phone.frame();
  EXPECT_EQ(a.take(), Heard{"loaded"});
  a.ads.show(kRewardedVideo);
  a.phone.frame();
  EXPECT_EQ(a.take(), Heard{"show failed"});
  a.ads.load(kRewardedVideo);
  a.ads.show(kRewardedVideo);
  videos.click(a.ads);
  videos.finish(a.ads);
  videos.close(a.w, a.ads);
  a.phone.frame();
  EXPECT_EQ(a.take(), (Heard{"loaded", "shown", "clicked", "finished", "closed watched", "loaded"}))
      << "a closed video makes room for the next";
}

TEST(RewardedVideo, EventsPostedFromAnotherThreadArriveOnTheMainThreadAtTheNextFrame) {
  Ads a;
  std::thread::id heard_on;
  struct Spy : Component, RewardedVideoCallbacks {
    std::thread::id* on = nullptr;
    void on_rewarded_video_clicked() override { *on = std::this_thread::get_id(); }
  };
  Spy* spy = nullptr;
  a.w.build([&] { spy = &a.w.create_object("Spy").add_component<Spy>(); });
  spy->on = &heard_on;
  a.ads.set_rewarded_video_callbacks(*spy);
  std::thread([&] { a.ads.post(AdEvent::Clicked); }).join();
  EXPECT_EQ(heard_on, std::thread::id());
  a.phone.frame();
  EXPECT_EQ(heard_on, std::this_thread::get_id());
}

ui::Text* text(World& w, const char* name) {
  GameObject* o = w.find(name);
  return o ? o->get_component<ui::Text>() : nullptr;
}

TEST(RewardedVideo, TheHouseVideoCountsDownCanBeClosedEarlyWithoutRewardAndRewardsAtItsEnd) {
  Ads a;
  HouseVideoSettings hs;
  hs.length_s = 15;
  hs.expire_s = 60;
  a.ads.set_provider(std::make_unique<HouseVideoProvider>(hs));
  a.ads.set_app_key(kKey);
  a.ads.initialize(kKey, kRewardedVideo);
  EXPECT_FALSE(a.ads.is_loaded(kRewardedVideo));
  a.phone.run(0.7);
  EXPECT_EQ(a.take(), Heard{"loaded"});

  a.ads.show(kRewardedVideo);
  a.phone.frames(2);
  EXPECT_EQ(a.take(), Heard{"shown"});
  ASSERT_NE(a.w.find("HouseVideo"), nullptr);
  EXPECT_EQ(text(a.w, "HouseVideoCountdown")->text(), "Reward in 15 s");
  a.phone.run(5.0);
  EXPECT_EQ(text(a.w, "HouseVideoCountdown")->text(), "Reward in 10 s");
  a.w.find("HouseVideoInfo")->get_component<ui::Button>()->press();
  a.phone.tap({300, 400});  // anywhere on the clip
  a.phone.frames(2);
  EXPECT_EQ(a.take(), (Heard{"clicked", "clicked"}));
  EXPECT_TRUE(ui::takes_tap_at(a.w, {300, 400})) << "no tap on the video reaches the world under it";
  a.w.find("HouseVideoClose")->get_component<ui::Button>()->press();
  a.phone.frames(2);
  EXPECT_EQ(a.take(), Heard{"closed early"}) << "closed early: no reward";
  EXPECT_EQ(a.w.find("HouseVideo"), nullptr);

  a.phone.run(0.7);
  EXPECT_EQ(a.take(), Heard{"loaded"}) << "the next video loads after a close";
  a.ads.show(kRewardedVideo);
  a.w.time().set_time_scale(0);  // a paused match does not hold the countdown
  a.phone.run(14.8);
  EXPECT_EQ(a.take(), Heard{"shown"});
  a.phone.run(0.4);
  EXPECT_EQ(a.take(), Heard{"finished"});
  EXPECT_EQ(text(a.w, "HouseVideoCountdown")->text(), "Reward earned");
  a.phone.run(3.0);
  EXPECT_NE(a.w.find("HouseVideo"), nullptr) << "it stays until the viewer closes it";
  a.w.find("HouseVideoClose")->get_component<ui::Button>()->press();
  a.phone.frames(2);
  EXPECT_EQ(a.take(), Heard{"closed watched"});

  // A video left loaded too long expires, and another loads.
  a.phone.run(0.7 + 60.5);
  EXPECT_EQ(a.take(), (Heard{"loaded", "expired", "loaded"}));
}

}  // namespace
}  // namespace hw::engine::ads
