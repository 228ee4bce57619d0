#pragma once
// How the shop joins the game's scenes: the main menu gets a coin counter, three buttons
// that open the skin shop, the character chooser and the car colours (one screen open at
// a time, each with a close button), and the menu's display models; the match gets the
// networked colour car on the next scene view id, after the match's own views.
//
// add_shop_to_scenes() registers both as scene extensions of a world; call it once per
// world, after register_scenes(). Every client of a room must do the same, so the car's
// view id agrees everywhere.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

namespace scenes {
struct SceneContext;
}

// Opens one of the shop's screens by object name and closes the others.
// Opening a screen hides `menu` (the menu's buttons and the openers); closing shows them
// again. Escape closes the open screen.
class ShopScreens : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> screens;
  std::vector<engine::Ref<engine::GameObject>> menu;

  void OpenScreen(const std::string& name);
  void CloseScreens();

  static void declare_methods(engine::MethodTable& t);
};

// The row of opener buttons, and the menu object whose buttons a screen hides.
inline constexpr const char* kShopOpeners = "ShopOpeners";
inline constexpr const char* kMenuButtonsObject = "MenuLoader";

// Where the colour car parks in the match when the level names no "ColourCarSpot".
inline constexpr engine::Vec3 kColourCarDefaultSpot{-8.0f, 0.0f, -2.0f};

void add_shop_to_menu(scenes::SceneContext& ctx);
void add_colour_car_to_match(scenes::SceneContext& ctx);
void add_shop_to_scenes(engine::World& world);

}  // namespace hw::game
