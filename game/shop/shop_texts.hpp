#pragma once
// The skin shop's captions in the four interface languages. An empty code means Russian;
// a code that is none of the four has no caption, and the shop then leaves the label as
// it was.
#include <array>
#include <optional>
#include <string_view>

namespace hw::game::shop_texts {

enum class Caption { Selected, Select, BuyPrefix, NotEnough };

struct Captions {
  std::string_view selected, select, buy_prefix, not_enough;
};

// In the order "Ru", "Eng", "Por", "Ukr".
inline constexpr std::array<Captions, 4> kCaptions = {{
    {"ВЫБРАНО", "ВЫБРАТЬ", "Купить за ", "Недостаточно монет"},
    {"SELECTED", "SELECT", "Buy for ", "Not enough exp"},
    {"SELECIONADO", "SELECIONAR", "Comprar ", "Not enough exp"},
    {"ОБРАНО", "ОБРАТИ", "Купити за ", "Недостатньо монет"},
}};

inline std::optional<std::string_view> caption(Caption c, std::string_view language) {
  int at = -1;
  if (language.empty() || language == "Ru") at = 0;
  else if (language == "Eng") at = 1;
  else if (language == "Por") at = 2;
  else if (language == "Ukr") at = 3;
  if (at < 0) return std::nullopt;
  const Captions& t = kCaptions[static_cast<std::size_t>(at)];
  switch (c) {
    case Caption::Selected: return t.selected;
    case Caption::Select: return t.select;
    case Caption::BuyPrefix: return t.buy_prefix;
    case Caption::NotEnough: return t.not_enough;
  }
  return std::nullopt;
}

}  // namespace hw::game::shop_texts
