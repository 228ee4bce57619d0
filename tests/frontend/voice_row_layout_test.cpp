// The voice rows' mute toggle under the real interface font: in every language, muted or
// not, on a small screen and a large one, its caption is seen by the layout check and keeps
// clear of the button's rim; the pause menu's narrow row is where a long caption ran edge
// to edge.
#include <gtest/gtest.h>

#include "engine/ui/tap_targets.hpp"
#include "engine/ui/ui_factory.hpp"
#include "frontend/text_draw.hpp"
#include "game/comms/voice_roster.hpp"
#include "game/core/pref_keys.hpp"
#include "interface_font.hpp"
#include "layout_check.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

namespace ui = engine::ui;

TEST(VoiceRowLayout, TheMuteCaptionKeepsClearOfTheRimInEveryLanguage) {
  InterfaceFont face;
  if (!face.missing.empty()) GTEST_SKIP() << face.missing << " is missing";
  ASSERT_NE(face.font, nullptr);
  ImFont* font = face.font;
  // As the client measures a caption: fitted to its box, then laid out.
  const ui::TextMeasure measure = [font](const ui::Text& t, const engine::Rect& box_px, float font_px) {
    frontend::TextBox box;
    box.rect = box_px;
    return frontend::measure_text(font, frontend::fit_font_size(font, font_px, box, t.text()), box, t.text());
  };

  struct Row {
    bool pause_menu;  // the pause menu's row (name label, 380 wide) or the lobby's (600)
    float width;
  };
  for (const Row row : {Row{true, 380}, Row{false, 600}})
    for (const char* language : {"Ru", "Eng", "Por", "Ukr"})
      for (bool muted : {false, true})
        for (auto [w, h] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
          SCOPED_TRACE(std::string(row.pause_menu ? "pause row " : "lobby row ") + language +
                       (muted ? " muted " : " ") + std::to_string(w) + "x" + std::to_string(h));
          Phone phone;
          phone->app().screen_width = w;
          phone->app().screen_height = h;
          game::keys::set(phone.world().prefs(), game::keys::kLanguage, language);
          game::VoicePlayerRow* r = nullptr;
          phone->build([&] {
            engine::GameObject& canvas = ui::make_canvas(phone.world(), "Canvas");
            engine::GameObject& o =
                ui::make_rect(phone.world(), canvas, "Row", {{0.5f, 0.5f}, {row.width, 54}, {0, 0}});
            r = &game::add_voice_controls(o, row.pause_menu);
          });
          ASSERT_NE(r, nullptr);
          r->muteCaption.get()->set_active(!muted);
          r->unmuteCaption.get()->set_active(muted);
          auto targets = ui::tap_targets(phone.world(), measure);
          const ui::TapTarget* mute = nullptr;
          for (const ui::TapTarget& t : targets)
            if (t.name == "VoiceMuteButton") mute = &t;
          ASSERT_NE(mute, nullptr);
          EXPECT_TRUE(mute->has_caption) << "the shown caption is the one checked";
          EXPECT_TRUE(layout_is_clean(targets, {"VoiceMuteButton", "VoiceVolume"}));
        }
}

}  // namespace
}  // namespace hw::test
