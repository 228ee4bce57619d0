#pragma once
// Builders of the shop's screens and objects, for the scene builders: the main menu calls
// the first four, the match scene builds the networked car. Each runs inside its own
// World::build scope (scopes nest), so the components' hooks run once everything is
// wired. Objects are named so that tests and bindings find them by name. Each screen is
// one panel filling `parent`, and the returned component sits on it: deactivate that
// object to start the screen closed (its component then starts when it is first opened).
// The 3D models a screen shows hang under its panel, so they close with it.
//
//   build_coin_counter       the label "Coins" with a MoneyManager
//   build_skin_shop          panel "SkinShop": arrows, buy / select button with its price
//                            and caption labels, the shop's balance "ShopCoins", an
//                            accept button, a coin counter unless given one, the
//                            preview models "SkinPreview/Skin0..4"; and the root "MenuSkins"
//                            with the menu's five display models, which stay in the menu
//   build_character_chooser  panel "CharacterChooser": arrows, select button, marker, the
//                            models "Characters/Character0.." and the carousel
//                            "CharacterCarousel" of one card per character, which the
//                            chooser follows (drag a card to the centre, then select)
//   build_snap_carousel      a scroll area "<name>" with a snapping row of buttons
//   build_colour_screen      panel "CarColours": seven colour buttons "Colour<Name>" and the
//                            turning car "ColourCar"
//   build_colour_car         the match scene's networked car "ColourCarNet", on the scene
//                            view `view_id` (take it from the scene's fixed view order)
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/shop/economy.hpp"
#include "game/shop/money_manager.hpp"
#include "game/shop/set_color_car.hpp"
#include "game/shop/skin_changer.hpp"
#include "game/shop/snap_scrolling.hpp"
#include "game/shop/vuborpersonaja.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

struct SkinShopSettings {
  // Price of each skin, in coins; skins 3 and 4 come owned, skin 0 is the starting one.
  std::vector<std::int32_t> costs{economy::kSkinCosts.begin(), economy::kSkinCosts.end()};
  engine::Vec3 preview_position{0, 1, 0};
  // Left of the main menu's centred buttons in a wide window as well as a 4:3 one.
  engine::Vec3 display_position{-3.0f, 1, 0};
};

// The shop uses `counter` as its MoneyManager when given (a counter that lives in the
// menu outside the shop, so the balance loads when the menu starts); else it makes its
// own counter "Coins" on its panel.
SkinChanger& build_skin_shop(engine::World& world, engine::GameObject& parent, const SkinShopSettings& settings = {},
                             MoneyManager* counter = nullptr);

// A coin counter label "Coins" with its MoneyManager and a coin icon beside it, at a
// corner anchor of `parent`.
MoneyManager& build_coin_counter(engine::World& world, engine::GameObject& parent,
                                 engine::Vec2 anchor = {0.88f, 0.93f});

struct CharacterChooserSettings {
  int characters = 4;
  engine::Vec3 position{0, 1, 0};
};

vuborpersonaja& build_character_chooser(engine::World& world, engine::GameObject& parent,
                                        const CharacterChooserSettings& settings = {});

struct CarouselSettings {
  std::string name = "Carousel";
  std::vector<std::string> captions = {"1", "2", "3", "4"};
  float spacing_px = 300;
  bool second = false;                                         // SnapScrolling2 instead of SnapScrolling
  engine::ui::Placement at{{0.5f, 0.5f}, {900, 300}, {0, 0}};  // the scroll area
  engine::Vec2 button_size{240, 240};
  int font_size = 40;               // of the buttons' captions
  std::vector<engine::Vec4> tints;  // button k's colour, where given
  // No bar behind the buttons, only a frame round the centre slot: a bar as wide as the
  // buttons travel is mostly empty wherever the carousel rests.
  bool frame_only = false;
};

SnapCarousel& build_snap_carousel(engine::World& world, engine::GameObject& parent,
                                  const CarouselSettings& settings = {});

struct ColourScreenSettings {
  engine::Vec3 car_position{0, 0.4f, 0};
  float turn_speed = 1.0f;
  engine::Vec3 turn_rot{0, 30, 0};  // degrees per second
  // A warm lamp above the car, on the viewer's side: the night's blue moonlight alone turns
  // every paint grey-brown, and the screen is there to show the paint.
  engine::Vec3 lamp_offset{0, 2.2f, -2.5f};
  float lamp_intensity = 1.6f;
  float lamp_range = 7.0f;
};

SetColorCar& build_colour_screen(engine::World& world, engine::GameObject& parent,
                                 const ColourScreenSettings& settings = {});

// The colour the networked car has until the master's call arrives.
inline constexpr engine::Vec4 kColourCarSceneColour{0.5f, 0.5f, 0.5f, 1.0f};

SetColorCarNet& build_colour_car(engine::World& world, int view_id, engine::Vec3 position = {0, 0, 10},
                                 engine::GameObject* parent = nullptr);

}  // namespace hw::game
