#pragma once
// The localised-text family. Each label carries its four texts and re-reads "Language"
// every frame, so a change shows everywhere on the next frame; there is no string table
// and no change notice. The classes differ only in the kind of label they drive and the
// font size they set every frame (overriding the label's own):
//
//   TextLanguage                 plain  40
//   TextLanguage2                rich   63
//   TextLanguageMultiplayer      rich   55 for "Eng", 50 otherwise
//   TextLanguageMultiplayerTEXT  plain  54
//   TextLanguagePing             plain  25
//   TextLanguageTMP              rich   36
//   texttmpstore                 rich   43
//   texttmpstore2                rich   30
//
// A stored code other than the four leaves the label's text and size as they were.
//
// The label is also set once when the component is created: a scene switches at the end
// of a frame and is drawn before its first frame step, so a label left with its scene
// text (the Russian one) showed that text for one frame in every other language.
// Cost per label per frame: one store lookup, two short string compares, and a text
// assignment only when the text differs (so no heap allocation once settled).
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::game {

class LocalisedText : public engine::Component {
 public:
  // Fields in the design's order.
  std::string language;
  engine::Ref<engine::ui::Text> text;
  std::string textRu;
  std::string textEng;
  std::string textPor;
  std::string textUkr;

  engine::ui::TextKind label_kind() const { return kind_; }
  // The size this class sets for a language index (0 Ru, 1 Eng, 2 Por, 3 Ukr).
  virtual int font_size_for(int language_index) const = 0;

 protected:
  explicit LocalisedText(engine::ui::TextKind kind) : kind_(kind) {}
  void on_created() override;
  void on_first_active() override;
  void update() override;

 private:
  engine::ui::Text* own_label();
  // The text and size of language `code` on `label`; false for a code that is none of the
  // four, or (unless `even_empty`) when that language's text is empty.
  bool apply(engine::ui::Text& label, std::string_view code, bool even_empty);

  engine::ui::TextKind kind_;
};

#define HW_LOCALISED_TEXT(Name, Kind, Expr)                                                \
  class Name : public LocalisedText {                                                      \
   public:                                                                                 \
    Name() : LocalisedText(engine::ui::TextKind::Kind) {}                                  \
    int font_size_for([[maybe_unused]] int language_index) const override { return Expr; } \
  };

HW_LOCALISED_TEXT(TextLanguage, Plain, 40)
HW_LOCALISED_TEXT(TextLanguage2, Rich, 63)
HW_LOCALISED_TEXT(TextLanguageMultiplayer, Rich, language_index == 1 ? 55 : 50)
HW_LOCALISED_TEXT(TextLanguageMultiplayerTEXT, Plain, 54)
HW_LOCALISED_TEXT(TextLanguagePing, Plain, 25)
HW_LOCALISED_TEXT(TextLanguageTMP, Rich, 36)
HW_LOCALISED_TEXT(texttmpstore, Rich, 43)
HW_LOCALISED_TEXT(texttmpstore2, Rich, 30)

#undef HW_LOCALISED_TEXT

}  // namespace hw::game
