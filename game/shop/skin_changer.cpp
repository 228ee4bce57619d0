#include "game/shop/skin_changer.hpp"

#include <charconv>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/pref_keys.hpp"
#include "game/shop/bool_array_pref.hpp"

namespace hw::game {

using shop_texts::Caption;

void SkinChanger::declare_methods(engine::MethodTable& t) {
  t.add("ScrollRight", &SkinChanger::ScrollRight);
  t.add("ScrollLeft", &SkinChanger::ScrollLeft);
  t.add("BuyButtonAction", &SkinChanger::BuyButtonAction);
  t.add("AcceptMenuSkin", &SkinChanger::AcceptMenuSkin);
  t.add("Save", &SkinChanger::Save);
  // BuyButtonAction() schedules this step by the string "Ned", so the two names must stay the
  // same.
  t.add("Ned", &SkinChanger::Ned);
}

void SkinChanger::on_created() {
  auto& prefs = world().prefs();
  auto& log = world().log();
  const std::string& where = game_object().name();
  auto* own_text = game_object().get_component<engine::ui::Text>();
  text = own_text ? own_text->ref<engine::ui::Text>() : engine::Ref<engine::ui::Text>();

  if (!player) log.error(logcat::game, "SkinChanger on " + where + " has no preview models (player)");
  else if (player->transform().child_count() != info.size())
    log.error(logcat::game, "SkinChanger on " + where + " has " + std::to_string(info.size()) + " skins but " +
                                std::to_string(player->transform().child_count()) + " preview models");
  if (!buyBttn) log.error(logcat::game, "SkinChanger on " + where + " has no buy button (buyBttn)");
  if (!priceText) log.error(logcat::game, "SkinChanger on " + where + " has no price label (priceText)");
  if (!priceText2) log.error(logcat::game, "SkinChanger on " + where + " has no caption label (priceText2)");

  index = keys::get(prefs, keys::kChosenSkin1);
  if (index < 0 || index >= static_cast<int>(info.size())) {
    log.error(logcat::game,
              "chosenSkin1 holds " + std::to_string(index) + ", which is no skin of the shop; browsing from skin 0");
    index = 0;
  }

  if (auto* label = coinsText.get()) label->set_text(std::to_string(game::MoneyManager::coinsCount(world())));

  StockCheck.assign(kStoredFlags, false);
  if (prefs.has_key(keys::kStockArray1.name)) {
    StockCheck = get_bool_array(prefs, keys::kStockArray1.name, log);
    const std::size_t wanted = std::max(kStoredFlags, info.size());
    if (StockCheck.size() < wanted) {
      StockCheck.resize(wanted, false);
      StockCheck[0] = true;
    }
  } else {
    StockCheck[0] = true;
  }

  for (std::size_t k = 0; k < info.size(); ++k) info[k].inStock = k < StockCheck.size() && StockCheck[k];
  if (player)
    for (std::size_t k = 0; k < player->transform().child_count(); ++k)
      player->transform().child(k)->game_object().set_active(static_cast<int>(k) == index);

  set_caption(priceText, Caption::Selected);
  set_interactable(false);
}

void SkinChanger::on_first_active() {
  i = keys::get(world().prefs(), keys::kChosenSkin1);
  apply_display_model(i);
  set_shown(priceText2, false);
  // Two skins come with the game for every player; their stored flags stay as they are.
  for (std::size_t k : {std::size_t{3}, std::size_t{4}})
    if (k < info.size()) info[k].inStock = true;
}

void SkinChanger::update() {
  language = keys::get(world().prefs(), keys::kLanguage);
  if (language != captions_language_) {
    if (price_caption_) set_caption(priceText, *price_caption_);
    if (prefix_caption_) set_caption(priceText2, *prefix_caption_);
  }
  const int last = last_index();
  if (rightg) rightg->set_active(index < last);
  if (leftg) leftg->set_active(index > 0);
}

// With 5 skin records but 4 models this gives min(4, 5) - 1 = 3, which keeps index valid for both
// lists. With no skins it is -1 and ScrollRight() stops at once.
int SkinChanger::last_index() const {
  int models = player ? static_cast<int>(player->transform().child_count()) : static_cast<int>(info.size());
  return std::min(models, static_cast<int>(info.size())) - 1;
}

void SkinChanger::ScrollRight() {
  if (index >= last_index()) return;
  ++index;
  show_browsed();
}

void SkinChanger::ScrollLeft() {
  if (index < 1) return;
  --index;
  show_browsed();
}

void SkinChanger::show_browsed() {
  const Skin& s = info[static_cast<std::size_t>(index)];
  if (s.inStock) {
    // The skin being worn reads as selected, as it does when the shop opens on it: offering
    // to select it again would say it is not worn.
    const bool worn = s.isChosen || index == keys::get(world().prefs(), keys::kChosenSkin1);
    set_caption(priceText, worn ? Caption::Selected : Caption::Select);
    set_shown(priceText2, false);
    set_interactable(!worn);
  } else {
    if (auto* label = priceText.get()) label->set_text(std::to_string(s.cost));
    price_caption_.reset();
    set_shown(priceText2, true);
    if (!s.isChosen) set_caption(priceText2, Caption::BuyPrefix);
    set_interactable(true);
  }
  if (buyBttn) buyBttn->game_object().set_active(true);
  if (player) {
    auto& t = player->transform();
    for (std::size_t k = 0; k < t.child_count(); ++k) t.child(k)->game_object().set_active(false);
    if (auto* c = t.child(static_cast<std::size_t>(index))) c->game_object().set_active(true);
  }
  apply_display_model(index);
}

// Lights one of the five menu models and turns the others off. An index outside 0..4 returns
// early, leaving the models as they were instead of hiding them all.
void SkinChanger::apply_display_model(int skin) {
  if (skin < 0 || skin > 4) return;
  const engine::Ref<engine::GameObject>* models[] = {&player1, &player2, &player3, &player4, &player5};
  for (int k = 0; k < 5; ++k)
    if (auto* m = models[k]->get()) m->set_active(k == skin);
}

void SkinChanger::BuyButtonAction() {
  if (index < 0 || index >= static_cast<int>(info.size())) return;
  Skin& s = info[static_cast<std::size_t>(index)];
  if (auto* label = priceText.get()) label->set_text(std::to_string(s.cost));
  price_caption_.reset();

  if (buy_interactable() && !s.inStock) {
    // The price is read back from the label, as the screen shows it.
    std::int32_t price = s.cost;
    if (auto* label = priceText.get()) {
      const std::string& shown = label->text();
      std::int32_t parsed = 0;
      auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), parsed);
      if (ec == std::errc() && end == shown.data() + shown.size()) price = parsed;
    }
    std::int32_t& balance = game::MoneyManager::coinsCount(world());
    if (balance >= price) {
      balance -= price;
      if (auto* label = coinsText.get()) label->set_text(std::to_string(balance));
      keys::set(world().prefs(), keys::kCoinsFinal, balance);
      if (static_cast<std::size_t>(index) >= StockCheck.size())
        StockCheck.resize(static_cast<std::size_t>(index) + 1, false);
      StockCheck[static_cast<std::size_t>(index)] = true;
      s.inStock = true;
      set_caption(priceText, Caption::Select);
      set_shown(priceText2, false);
      Save();
    } else {
      set_caption(priceText2, Caption::NotEnough);
      set_shown(priceText, false);
      invoke("Ned", kNotEnoughShow_s);
    }
  }

  if (buy_interactable() && s.inStock && !s.isChosen) {
    keys::set(world().prefs(), keys::kChosenSkin1, index);
    set_interactable(false);
    set_caption(priceText, Caption::Selected);
    set_shown(priceText2, false);
  }
}

void SkinChanger::Ned() {
  set_caption(priceText2, Caption::BuyPrefix);
  set_shown(priceText, true);
}

// Reads the stored choice, not index, so a skin that was merely browsed does not stay on the menu
// model.
void SkinChanger::AcceptMenuSkin() {
  i = keys::get(world().prefs(), keys::kChosenSkin1);
  apply_display_model(i);
}

void SkinChanger::Save() { set_bool_array(world().prefs(), keys::kStockArray1.name, StockCheck); }

void SkinChanger::set_caption(const engine::Ref<engine::ui::Text>& label, Caption caption) {
  auto* l = label.get();
  if (!l) return;
  if (auto t = shop_texts::caption(caption, language)) l->set_text(*t);
  (l == priceText.get() ? price_caption_ : prefix_caption_) = caption;
  captions_language_ = language;
}

void SkinChanger::set_shown(const engine::Ref<engine::ui::Text>& label, bool on) {
  if (auto* l = label.get()) l->game_object().set_active(on);
}

void SkinChanger::set_interactable(bool on) {
  if (auto* b = buyBttn.get()) b->interactable = on;
}

bool SkinChanger::buy_interactable() const {
  auto* b = buyBttn.get();
  return b && b->interactable;
}

}  // namespace hw::game
