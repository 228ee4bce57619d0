// The interface clips the scenes name do what their names say: the menu fades and stops
// taking taps, the death panel shows on "isDie", the voice button looks off or on.
#include "game/core/interface_clips.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "support/phone.hpp"

using namespace hw;
using namespace hw::engine;

namespace {

struct Panel {
  test::Phone phone;
  GameObject* object = nullptr;
  ui::CanvasGroup* group = nullptr;
  anim::Animator* animator = nullptr;
  explicit Panel(anim::ControllerRef controller) {
    phone->build([&] {
      GameObject& canvas = ui::make_canvas(phone.world(), "Canvas");
      object = &ui::make_image(phone.world(), canvas, "Panel", {{0.5f, 0.5f}, {400, 300}, {0, 0}});
      group = &game::clips::add_fade_group(*object);
      animator = &object->add_component<anim::Animator>();
      animator->controller = std::move(controller);
    });
  }
};

TEST(InterfaceClips, MenuFadesOutOnIsPlayAndOnAlphaaAndStopsTakingTaps) {
  for (bool by_bool : {true, false}) {
    Panel p(game::clips::menu_canvas());
    p.phone.frame();
    EXPECT_FLOAT_EQ(p.group->alpha, 1.0f);
    if (by_bool) p.animator->set_bool("isPlay", true);
    else p.animator->play("alphaa");
    p.phone.frame();
    EXPECT_FALSE(p.group->blocks_raycasts) << "no second tap while the next scene loads";
    p.phone.run(0.5);
    EXPECT_GT(p.group->alpha, 0.2f);
    EXPECT_LT(p.group->alpha, 0.8f);
    p.phone.run(0.6);
    EXPECT_FLOAT_EQ(p.group->alpha, 0.0f);
  }
}

TEST(InterfaceClips, DeathPanelShowsOnIsDieAndStaysShown) {
  Panel p(game::clips::death_panel());
  p.phone.frames(3);
  EXPECT_EQ(p.animator->current_state(), "Hidden");
  EXPECT_FLOAT_EQ(p.group->alpha, 0.0f);
  p.animator->set_bool("isDie", true);
  p.phone.run(1.2);
  EXPECT_EQ(p.animator->current_state(), "Die");
  EXPECT_FLOAT_EQ(p.group->alpha, 1.0f);
  EXPECT_FLOAT_EQ(p.object->transform().local_scale().x, 1.0f);
  p.phone.run(1.0);
  EXPECT_EQ(p.animator->played_states(), (std::vector<std::string>{"Hidden", "Die"}));
}

TEST(InterfaceClips, VoiceButtonLooksOffOrOnEvenWhenPlayedEveryFrame) {
  Panel p(game::clips::voice_button());
  auto* image = p.object->get_component<ui::Image>();
  for (int i = 0; i < 600; ++i) {  // the voice switch plays its state every frame
    p.animator->play(i < 300 ? "voicechat" : "voicechat2");
    p.phone.frame();
    if (i == 299) { EXPECT_LT(image->color.g, 0.6f); }
  }
  EXPECT_GT(image->color.g, 0.7f);
  EXPECT_GT(image->color.g, image->color.r);
  EXPECT_LE(p.animator->played_states().size(), 256u) << "a state played every frame keeps no endless history";
}

}  // namespace
