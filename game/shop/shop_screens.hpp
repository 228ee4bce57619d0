#pragma once
// Builders of the shop's screens and objects, for the scene builders: the main menu calls
// the first five, the match scene builds the networked car. Each runs inside its own
// World::build scope (scopes nest), so the components' hooks run once everything is
// wired. Objects are named so that tests and bindings find them by name.
//
//   build_skin_shop          panel "SkinShop": arrows, buy / select button, price and
//                            caption labels, the shop's balance, an accept button, and
//                            the coin counter "Coins" (a MoneyManager); 3D roots
//                            "SkinPreview" (preview models) and "MenuSkins" (the menu's
//                            five display models)
//   build_character_chooser  panel "CharacterChooser" with arrows, select button and
//                            marker; 3D root "Characters"
//   build_snap_carousel      a scroll area "<name>" with a snapping content row
//   build_colour_screen      panel "CarColours" with seven colour buttons; 3D root
//                            "ColourCar" on a turntable
//   build_colour_car         the match scene's networked car, scene view `view_id`
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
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
  std::vector<std::int32_t> costs = {0, 500, 1000, 1500, 2000};
  engine::Vec3 preview_position{0, 0, 4};
  engine::Vec3 display_position{-1.5f, 0, 3};
};

SkinChanger& build_skin_shop(engine::World& world, engine::GameObject& parent, const SkinShopSettings& settings = {});

struct CharacterChooserSettings {
  int characters = 4;
  engine::Vec3 position{1.5f, 0, 3};
};

vuborpersonaja& build_character_chooser(engine::World& world, engine::GameObject& parent,
                                        const CharacterChooserSettings& settings = {});

struct CarouselSettings {
  std::string name = "Carousel";
  std::vector<std::string> captions = {"1", "2", "3", "4"};
  float spacing_px = 300;
  bool second = false;  // SnapScrolling2 instead of SnapScrolling
};

SnapCarousel& build_snap_carousel(engine::World& world, engine::GameObject& parent,
                                  const CarouselSettings& settings = {});

struct ColourScreenSettings {
  engine::Vec3 car_position{0, 0, 5};
  float turn_speed = 1.0f;
  engine::Vec3 turn_rot{0, 30, 0};  // degrees per second
};

SetColorCar& build_colour_screen(engine::World& world, engine::GameObject& parent,
                                 const ColourScreenSettings& settings = {});

// The colour the networked car has until the master's call arrives.
inline constexpr engine::Vec4 kColourCarSceneColour{0.5f, 0.5f, 0.5f, 1.0f};

SetColorCarNet& build_colour_car(engine::World& world, int view_id, engine::Vec3 position = {0, 0, 10},
                                 engine::GameObject* parent = nullptr);

}  // namespace hw::game
