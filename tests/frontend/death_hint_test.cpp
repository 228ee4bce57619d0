// The death panel's hint under the real interface font: in every language it fits its box at
// the size its label is drawn at (wrapped as it needs), not shrunk to one cramped line.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.hpp"
#include "frontend/text_draw.hpp"
#include "game/core/text_language.hpp"
#include "game/death/death_fixture.hpp"
#include "interface_font.hpp"

namespace hw::test {
namespace {

TEST(DeathHint, EveryLanguageFitsItsBoxAtTheGivenSize) {
  InterfaceFont face;
  if (!face.missing.empty()) GTEST_SKIP() << face.missing << " is missing";
  ASSERT_NE(face.font, nullptr);
  ImFont* font = face.font;

  game::testing::SoloDeath s;
  engine::GameObject* hint = s.w.find("DieHint");
  ASSERT_NE(hint, nullptr);
  auto* rect = hint->get_component<engine::ui::RectTransform>();
  auto* text = hint->get_component<engine::ui::Text>();
  auto* texts = hint->get_component<game::TextLanguage>();
  ASSERT_TRUE(rect && text && texts);
  // The canvas scales the whole panel alike, so the reference layout tells what any screen shows.
  frontend::TextBox box;
  box.rect = {0, 0, rect->size_delta.x, rect->size_delta.y};
  box.h_align = 1;
  const float size = static_cast<float>(text->font_size);
  for (const std::string& line : {texts->textRu, texts->textEng, texts->textPor, texts->textUkr}) {
    EXPECT_FLOAT_EQ(frontend::fit_font_size(font, size, box, line), size) << line;
    EXPECT_LE(frontend::measure_text(font, size, box, line).y, box.rect.height) << line;
  }
}

}  // namespace
}  // namespace hw::test
