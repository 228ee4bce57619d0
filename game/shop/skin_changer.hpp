#pragma once
// SkinChanger: the skin shop screen. The player browses the skins with two arrows, buys
// one that is not owned with coins, and chooses an owned one.
//
// Persistent state: the owned flags ("StockArray1", boolean-array text format), the
// chosen skin ("chosenSkin1") and the coin balance ("coinsFinal", through the per-world
// balance that MoneyManager keeps).
//
// Hook order matters: the shop is created before any MoneyManager of the scene first
// becomes active, so the balance shown at creation is the one in memory, before the
// stored one is loaded.
//
// A stored flag array shorter than the shop (an older save, or an empty array after a
// read error) is padded with not-owned flags up to the shop's length, and skin 0, which
// every new player owns, is owned again, so the player is never left without a skin and
// a purchase always has a flag to store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/shop/money_manager.hpp"
#include "game/shop/shop_texts.hpp"
#include "game/shop/skin.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

class SkinChanger : public engine::Component {
 public:
  // Flags stored by the shop: more than it has skins, room for later ones.
  static constexpr std::size_t kStoredFlags = 30;
  // How long the not-enough caption replaces the buy prefix.
  static constexpr float kNotEnoughShow_s = 0.5f;

  std::vector<Skin> info;
  std::vector<bool> StockCheck;
  std::int32_t i = 0;
  engine::Ref<engine::GameObject> player1;
  engine::Ref<engine::GameObject> player2;
  engine::Ref<engine::GameObject> player3;
  engine::Ref<engine::GameObject> player4;
  engine::Ref<engine::GameObject> player5;
  engine::Ref<engine::ui::Button> buyBttn;
  engine::Ref<engine::ui::Text> priceText;
  engine::Ref<engine::ui::Text> priceText2;
  engine::Ref<engine::GameObject> panel2;
  engine::Ref<engine::ui::Text> coinsText;
  // Its children are the preview models, one per skin, in the order of `info`.
  engine::Ref<engine::GameObject> player;
  std::int32_t index = 0;
  engine::Ref<::hw::game::MoneyManager> MoneyManager;  // set in the scene; the balance is per world
  engine::Ref<engine::GameObject> rightg;
  engine::Ref<engine::GameObject> leftg;
  engine::Ref<engine::ui::Text> text;
  std::string language;

  // ---- bound to the screen's buttons ----
  void ScrollRight();
  void ScrollLeft();
  void BuyButtonAction();
  void AcceptMenuSkin();
  // Writes StockCheck to "StockArray1".
  void Save();
  // Delayed step after the not-enough caption.
  void Ned();

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
  void on_first_active() override;
  void update() override;

 private:
  // Highest index the arrows reach: the last preview model that also has a skin record.
  int last_index() const;
  void show_browsed();
  void apply_display_model(int skin);
  void set_caption(const engine::Ref<engine::ui::Text>& label, shop_texts::Caption caption);
  void set_shown(const engine::Ref<engine::ui::Text>& label, bool on);
  void set_interactable(bool on);
  bool buy_interactable() const;

  // The caption each label shows (none while it shows a price), so that a language chosen
  // while the menu is open rewrites them; the menu is built before the first start's
  // language window closes.
  std::optional<shop_texts::Caption> price_caption_, prefix_caption_;
  std::string captions_language_;
};

}  // namespace hw::game
