#include "game/shop/shop_scene_steps.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/back_key.hpp"
#include "game/core/localised_label.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/scenes/scene_context.hpp"
#include "game/shop/shop_screens.hpp"

namespace hw::game {

namespace ui = engine::ui;
using engine::GameObject;

void ShopScreens::declare_methods(engine::MethodTable& t) {
  t.add("OpenScreen", &ShopScreens::OpenScreen);
  t.add("CloseScreens", &ShopScreens::CloseScreens);
}

void ShopScreens::OpenScreen(const std::string& name) {
  bool found = false;
  for (auto& s : screens)
    if (auto* o = s.get()) {
      const bool open = o->name() == name;
      found = found || open;
      o->set_active(open);
    }
  // A screen fills the view on its own: what the menu shows is hidden behind it, so that
  // nothing under the screen takes a tap.
  if (found)
    for (auto& m : menu)
      if (auto* o = m.get()) o->set_active(false);
  if (!found)
    world().log().error(logcat::game, "ShopScreens on " + game_object().name() + " has no screen named " + name);
}

void ShopScreens::CloseScreens() {
  for (auto& s : screens)
    if (auto* o = s.get()) o->set_active(false);
  for (auto& m : menu)
    if (auto* o = m.get()) o->set_active(true);
}

namespace {

GameObject& localised_button(engine::World& w, GameObject& parent, const std::string& name, const ui::Placement& at,
                             const FourTexts& texts) {
  GameObject& b = ui::make_button(w, parent, name, at, texts.ru, ui::TextKind::Rich);
  // The caption is a child object found by name, the button's own name plus " Text"; if it isn't
  // found, the button keeps its Russian text.
  if (auto* caption = b.transform().find(name + " Text")) localise<texttmpstore>(caption->game_object(), texts);
  return b;
}

}  // namespace

void add_shop_to_menu(scenes::SceneContext& ctx) {
  engine::World& w = ctx.world;
  if (!ctx.canvas) {
    w.log().error(logcat::scenes, "Menu scene has no canvas; the shop's screens are left out");
    return;
  }
  GameObject& canvas = *ctx.canvas;
  w.build([&] {
    MoneyManager& counter = build_coin_counter(w, canvas);
    GameObject& root = w.create_object("ShopScreens", &canvas);
    root.add_component<ui::RectTransform>().set_stretch();
    auto& switcher = root.add_component<ShopScreens>();

    struct Opener {
      const char* button;
      const char* screen;
      FourTexts caption;
    };
    const Opener openers[] = {
        {"OpenSkinShop", "SkinShop", {"СКИНЫ", "SKINS", "SKINS", "СКІНИ"}},
        {"OpenCharacters", "CharacterChooser", {"ПЕРСОНАЖ", "CHARACTER", "PERSONAGEM", "ПЕРСОНАЖ"}},
        {"OpenCarColours", "CarColours", {"ЦВЕТ МАШИНЫ", "CAR COLOUR", "COR DO CARRO", "КОЛІР АВТО"}},
    };
    // The openers are part of the menu, hidden while a screen is open.
    GameObject& opener_row = w.create_object(kShopOpeners, &root);
    opener_row.add_component<ui::RectTransform>().set_stretch();
    switcher.menu.push_back(opener_row.ref());
    if (GameObject* menu = w.find(kMenuButtonsObject)) switcher.menu.push_back(menu->ref());
    else
      w.log().error(logcat::scenes, std::string("Menu scene has no ") + kMenuButtonsObject +
                                        "; the shop's screens open over the menu's buttons");
    for (std::size_t k = 0; k < std::size(openers); ++k) {
      GameObject& b =
          localised_button(w, opener_row, openers[k].button,
                           {{0, 0}, {220, 70}, {140 + 240 * static_cast<float>(k), 60}}, openers[k].caption);
      b.get_component<ui::Button>()->on_click.add_call(switcher, "OpenScreen",
                                                       {engine::CallValue{std::string(openers[k].screen)}});
    }

    GameObject* screens[] = {
        &build_skin_shop(w, root, {}, &counter).game_object(),
        &build_character_chooser(w, root).game_object(),
        &build_colour_screen(w, root).game_object(),
    };
    // The balance is drawn over the screens: under them, their shade dimmed it while a
    // player shops with it.
    if (GameObject* balance = counter.game_object().parent()) balance->transform().set_as_last_sibling();
    // The menu's display models stand beside the screens' own models; they hide too.
    if (GameObject* display = w.find("MenuSkins")) switcher.menu.push_back(display->ref());
    for (GameObject* s : screens) {
      // Top left: the balance holds the top right corner.
      GameObject& close = localised_button(w, *s, s->name() + " Close", {{0, 1}, {200, 70}, {120, -50}},
                                           {"ЗАКРЫТЬ", "CLOSE", "FECHAR", "ЗАКРИТИ"});
      close.get_component<ui::Button>()->on_click.add_call(switcher, "CloseScreens");
      s->add_component<BackKey>().on_back.add_call(switcher, "CloseScreens");
      switcher.screens.push_back(s->ref());
      // Closed until opened; each screen's component starts when it is first opened.
      s->set_active(false);
    }
  });
}

// Uses the level's "ColourCarSpot" object if it is listed and not null, otherwise the default
// spot. The view id is drawn from the context's sequence, so clients must run the same scene steps
// in the same order to agree on it.
void add_colour_car_to_match(scenes::SceneContext& ctx) {
  engine::Vec3 spot = kColourCarDefaultSpot;
  if (auto it = ctx.level_objects.find("ColourCarSpot"); it != ctx.level_objects.end() && it->second)
    spot = it->second->transform().position();
  build_colour_car(ctx.world, ctx.next_view_id(), spot);
}

namespace {
// Registering twice would build the screens twice and shift the car's view id.
struct ShopScenesAdded {
  bool done = false;
};
}  // namespace

void add_shop_to_scenes(engine::World& world) {
  auto& added = world.shared<ShopScenesAdded>();
  if (added.done) return;
  added.done = true;
  scenes::add_scene_extension(world, scene_index::kMenu, &add_shop_to_menu);
  scenes::add_scene_extension(world, scene_index::kMatch, &add_colour_car_to_match);
}

}  // namespace hw::game
