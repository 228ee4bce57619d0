// The death panel's hint under the real interface font: in every language it fits its box at
// the size its label is drawn at (wrapped as it needs), not shrunk to one cramped line.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "engine/ui/rect_transform.hpp"
#include "frontend/text_draw.hpp"
#include "game/core/text_language.hpp"
#include "game/death/death_fixture.hpp"

namespace hw::test {
namespace {

TEST(DeathHint, EveryLanguageFitsItsBoxAtTheGivenSize) {
  const std::string font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(font_file)) GTEST_SKIP() << font_file << " is missing";
  ImFontAtlas atlas;
  ImFont* font = atlas.AddFontFromFileTTF(font_file.c_str(), 32.0f, nullptr, atlas.GetGlyphRangesCyrillic());
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(atlas.Build());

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
