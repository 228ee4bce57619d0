// The panels a player opens over the match keep their texts clear of their buttons: a
// title under the close button reads as cut off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "game/lobby/lobby_fixture.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
namespace ui = engine::ui;

bool inside(const GameObject& o, const GameObject& root) {
  for (const GameObject* a = &o; a; a = a->parent())
    if (a == &root) return true;
  return false;
}

// Texts of `panel` (not the buttons' own captions) that lie over one of its buttons.
std::vector<std::string> texts_under_buttons(GameObject& panel) {
  std::vector<GameObject*> buttons;
  for (ui::Button* b : panel.get_components_in_children<ui::Button>()) buttons.push_back(&b->game_object());
  std::vector<std::string> found;
  for (ui::Text* t : panel.get_components_in_children<ui::Text>()) {
    GameObject& o = t->game_object();
    if (t->text().empty()) continue;
    for (GameObject* b : buttons)
      if (!inside(o, *b) &&
          o.get_component<ui::RectTransform>()->rect().overlaps(b->get_component<ui::RectTransform>()->rect()))
        found.push_back(o.name() + " under " + b->name());
  }
  return found;
}

TEST(MatchPanels, OpenChatPanelsKeepTheirTextsClearOfTheirButtons) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{1280, 720}, Size{800, 600}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    test::Phone phone;
    phone->app().screen_width = size.width;
    phone->app().screen_height = size.height;
    ASSERT_TRUE(testing::start_solo_match(phone));
    for (const char* open : {"GlobalChatOpenButton", "ChatOpenButton"}) ASSERT_TRUE(testing::press(phone, open));
    phone.frames(2);
    for (const char* panel : {"GlobalChatPanel", "ChatsPanel"}) {
      GameObject* p = phone->find(panel);
      ASSERT_NE(p, nullptr) << panel;
      EXPECT_EQ(texts_under_buttons(*p), std::vector<std::string>{}) << panel;
    }
  }
}

}  // namespace
}  // namespace hw::game
