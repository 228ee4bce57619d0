// Every button, slider, input field and animation event that the real scenes and templates
// bind resolves: its target is there and its class declares the method with arguments
// that fit. A misspelt name in a builder fails here, naming the object, class and method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/anim/event_bindings.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/bound_event.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/scenes/register_scenes.hpp"
#include "game/scenes/scene_table.hpp"

namespace hw::game {
namespace {

// Refusals logged while building, and what the walk finds unresolved afterwards.
std::vector<std::string> binding_faults(test::Phone& p) {
  std::vector<std::string> out;
  for (const auto& line : p.log().captured())
    if (line.text.find("Binding refused") != std::string::npos ||
        line.text.find("Animation event refused") != std::string::npos)
      out.push_back(line.text);
  for (auto& line : engine::ui::unresolved_bindings(p.world())) out.push_back(line);
  for (auto& line : engine::anim::unresolved_animation_events(p.world())) out.push_back(line);
  return out;
}

TEST(BindingWalk, EveryBindingOfEveryBuiltSceneResolves) {
  std::vector<int> indices;
  for (const scenes::SceneRow& row : scenes::scene_table()) {
    indices.push_back(row.build_index);
    test::Phone p;
    p.log().set_capture(true);
    register_scenes(p.world(), testing::test_scene_settings());
    ASSERT_TRUE(p->scenes().load(row.build_index)) << row.name;
    p.frames(2);
    ASSERT_EQ(p->scenes().active_index(), row.build_index) << row.name;
    EXPECT_EQ(binding_faults(p), std::vector<std::string>{}) << "scene " << row.name;
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(BindingWalk, EveryBindingOfEveryTemplateResolves) {
  test::Phone p;
  p.log().set_capture(true);
  register_scenes(p.world(), testing::test_scene_settings());
  std::vector<std::string> names = p->templates().names();
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    p.log().clear_captured();
    engine::GameObject* made = p->templates().instantiate(name);
    ASSERT_NE(made, nullptr) << name;
    p.frame();
    EXPECT_EQ(binding_faults(p), std::vector<std::string>{}) << "template " << name;
    p->destroy(*made);
    p.frame();
  }
}

// The walk itself notices a binding that no longer fits, so the checks above can fail.
class Target : public engine::Component {
 public:
  void Go() {}
  static void declare_methods(engine::MethodTable& t) { t.add("Go", &Target::Go); }
};

TEST(BindingWalk, FindsATargetThatIsGoneAndAnEventNobodyTakes) {
  test::Phone p;
  p.log().set_capture(true);
  engine::GameObject* gone = nullptr;
  p->build([&] {
    auto& canvas = engine::ui::make_canvas(p.world(), "Canvas");
    auto& button = engine::ui::make_button(p.world(), canvas, "Play", {}, "Play");
    gone = &p->create_object("Target");
    button.get_component<engine::ui::Button>()->on_click.add_call(gone->add_component<Target>(), "Go");
    auto& animated = p->create_object("Animated");
    auto& animation = animated.add_component<engine::anim::Animation>();
    animation.clips = {engine::anim::make_clip("Wave", 1.0f, false, {{0.5f, "Wave", {}}})};
  });
  EXPECT_TRUE(p.log().contains(
      "Animation event refused on Animated: clip 'Wave' calls Wave, which none of Animated's components declares "
      "(Animation)"));
  p->destroy(*gone);
  p.frame();
  EXPECT_EQ(engine::ui::unresolved_bindings(p.world()),
            std::vector<std::string>{"Button 'Play': the target of 'Go' is missing"});
  EXPECT_EQ(engine::anim::unresolved_animation_events(p.world()),
            std::vector<std::string>{"Animated: clip 'Wave' calls Wave, which none of Animated's components declares "
                                     "(Animation)"});
}

}  // namespace
}  // namespace hw::game
