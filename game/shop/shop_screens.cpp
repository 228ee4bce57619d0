#include "game/shop/shop_screens.hpp"

#include <algorithm>
#include <array>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/avatar/humanoid.hpp"
#include "game/avatar/rotation_object.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/shop/board_mission.hpp"
#include "game/shop/character_carousel.hpp"
#include "game/shop/drag_relay.hpp"
#include "game/shop/looks.hpp"
#include "game/shop/price_line.hpp"
#include "game/shop/rewarded_coins.hpp"
#include "game/shop/shop_texts.hpp"

namespace hw::game {

namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::World;

namespace {

// A generated person in the given clothes, breathing where it stands.
GameObject& model(World& world, GameObject* parent, std::string name, Vec3 position, int character, Vec4 jacket,
                  Vec4 trousers) {
  GameObject& o = world.create_object(std::move(name), parent);
  o.transform().set_local_position(position);
  // A body for the drag that turns it (rotationObject casts against this layer).
  o.set_layer(layers::kMenuModels);
  auto& body = o.add_component<engine::CapsuleCollider>();
  body.radius = 0.5f;
  body.height = 2.0f;
  // The collider is centred on the object; the figure stands on the capsule's floor.
  GameObject& figure = add_humanoid_figure(world, o, character, jacket, trousers, layers::kMenuModels);
  figure.transform().set_local_position(Vec3(0, -0.92f, 0));
  return o;
}

// Drag on the models to turn them about the vertical axis.
void turnable(GameObject& models) {
  auto& turn = models.add_component<rotationObject>();
  turn.targetLayer = engine::LayerMask{1} << layers::kMenuModels;
  turn.xRotation = true;
  turn.rotationRate = 0.5f;
}

// Both helpers dereference the lookup without a check, so pass only objects that carry the
// component, such as those fresh from the matching ui factory call.
ui::Text& text_of(GameObject& o) { return *o.get_component<ui::Text>(); }
ui::Button& button_of(GameObject& o) { return *o.get_component<ui::Button>(); }

GameObject& bound_button(World& world, GameObject& parent, std::string name, const ui::Placement& at,
                         std::string caption, engine::Component& target, std::string method, int font_size = 40) {
  GameObject& b = ui::make_button(world, parent, std::move(name), at, std::move(caption));
  button_of(b).on_click.add_call(target, std::move(method));
  if (b.transform().child_count() > 0)
    if (auto* t = b.transform().child(0)->game_object().get_component<ui::Text>()) t->font_size = font_size;
  return b;
}

// A label of the screen that the screen's component writes.
void style_label(GameObject& o, int font_size) {
  auto& t = text_of(o);
  t.font_size = font_size;
  t.alignment = ui::TextAlign::MiddleCenter;
}

// Screens dim the menu a little but keep the 3D models behind them in sight, and take
// the touches that would otherwise reach the menu's buttons underneath.
constexpr engine::Color kScreenShade{0, 0, 0, 0.3f};

GameObject& screen_panel(World& world, GameObject& parent, std::string name) {
  GameObject& panel = ui::make_panel(world, parent, std::move(name), true);
  panel.get_component<ui::Image>()->color = kScreenShade;
  return panel;
}

// Dereferences the lookup directly, so a caption used here needs a Russian text; four() needs all
// four languages.
std::string ru(shop_texts::Caption c) { return std::string(*shop_texts::caption(c, "Ru")); }

// The order Russian, English, Portuguese, Ukrainian is that of FourTexts, and the literal lists in
// the builders follow it too.
FourTexts four(shop_texts::Caption c) {
  return {std::string(*shop_texts::caption(c, "Ru")), std::string(*shop_texts::caption(c, "Eng")),
          std::string(*shop_texts::caption(c, "Por")), std::string(*shop_texts::caption(c, "Ukr"))};
}

// A fixed label of the screen, in the four languages (the store's label class).
GameObject& localised_label(World& world, GameObject& parent, std::string name, const ui::Placement& at,
                            const FourTexts& texts) {
  GameObject& o = ui::make_text(world, parent, std::move(name), at, texts.ru, ui::TextKind::Rich);
  o.get_component<ui::Text>()->alignment = ui::TextAlign::MiddleCenter;
  localise<texttmpstore>(o, texts);
  return o;
}

// A button whose caption is localised.
GameObject& localised_button(World& world, GameObject& parent, std::string name, const ui::Placement& at,
                             const FourTexts& texts, engine::Component& target, std::string method) {
  // The name is copied rather than moved here, because the caption's object is looked up by it two
  // lines below.
  GameObject& b = ui::make_button(world, parent, name, at, texts.ru, ui::TextKind::Rich);
  button_of(b).on_click.add_call(target, std::move(method));
  if (auto* caption = b.transform().find(name + " Text")) localise<texttmpstore>(caption->game_object(), texts);
  return b;
}

}  // namespace

MoneyManager& build_coin_counter(World& world, GameObject& parent, Vec2 anchor) {
  MoneyManager* money = nullptr;
  world.build([&] {
    // The balance reads as money: the number, right-aligned against a coin drawn beside it.
    GameObject& counter = ui::make_rect(world, parent, "CoinCounter", {anchor, {240, 60}, {0, 0}});
    ui::make_image(world, counter, "CoinIcon", {{1, 0.5f}, {44, 44}, {-22, 0}}).get_component<ui::Image>()->sprite =
        "icon:coin";
    GameObject& coins = ui::make_text(world, counter, "Coins", {{0.5f, 0.5f}, {186, 60}, {-27, 0}}, "0");
    text_of(coins).alignment = ui::TextAlign::MiddleRight;
    text_of(coins).font_size = 34;
    money = &coins.add_component<MoneyManager>();
    money->coins = text_of(coins).ref<ui::Text>();
  });
  return *money;
}

SkinChanger& build_skin_shop(World& world, GameObject& parent, const SkinShopSettings& settings,
                             MoneyManager* counter) {
  SkinChanger* shop = nullptr;
  world.build([&] {
    GameObject& panel = screen_panel(world, parent, "SkinShop");
    shop = &panel.add_component<SkinChanger>();
    // The scene's language is the one stored when the screen is built, so the caption
    // the shop sets at creation (before its first per-frame reload) is in the player's.
    shop->language = keys::get(world.prefs(), keys::kLanguage);

    // The counting balance and the shop's own balance line.
    MoneyManager& money = counter ? *counter : build_coin_counter(world, panel);
    shop->MoneyManager = money.ref<MoneyManager>();
    GameObject& shop_coins = ui::make_text(world, panel, "ShopCoins", {{0.5f, 0.92f}, {240, 60}, {0, 0}}, "0");
    shop->coinsText = text_of(shop_coins).ref<ui::Text>();
    // What the number is, in the store's small print, ending just left of it.
    GameObject& coins_caption =
        ui::make_text(world, panel, "ShopCoinsCaption", {{0.5f, 0.92f}, {240, 60}, {-170, 0}}, "", ui::TextKind::Rich);
    text_of(coins_caption).alignment = ui::TextAlign::MiddleRight;
    localise<texttmpstore2>(coins_caption, {"Монеты:", "Coins:", "Moedas:", "Монети:"});

    GameObject& right =
        bound_button(world, panel, "ArrowRight", {{0.8f, 0.5f}, {120, 120}, {0, 0}}, ">", *shop, "ScrollRight");
    GameObject& left =
        bound_button(world, panel, "ArrowLeft", {{0.2f, 0.5f}, {120, 120}, {0, 0}}, "<", *shop, "ScrollLeft");
    shop->rightg = right.ref();
    shop->leftg = left.ref();

    GameObject& buy =
        bound_button(world, panel, "BuyButton", {{0.5f, 0.15f}, {420, 100}, {0, 0}}, "", *shop, "BuyButtonAction");
    shop->buyBttn = button_of(buy).ref<ui::Button>();
    GameObject& prefix = ui::make_text(world, buy, "PricePrefix", {{0.35f, 0.5f}, {240, 80}, {0, 0}},
                                       std::string(shop_texts::caption(shop_texts::Caption::BuyPrefix, shop->language)
                                                       .value_or(ru(shop_texts::Caption::BuyPrefix))));
    shop->priceText2 = text_of(prefix).ref<ui::Text>();
    GameObject& price = ui::make_text(world, buy, "Price", {{0.75f, 0.5f}, {160, 80}, {0, 0}}, "");
    shop->priceText = text_of(price).ref<ui::Text>();
    style_label(prefix, 32);
    style_label(price, 32);
    auto& line = buy.add_component<PriceLine>();
    line.caption = text_of(prefix).ref<ui::Text>();
    line.price = text_of(price).ref<ui::Text>();
    style_label(shop_coins, 36);

    localised_label(world, panel, "Title", {{0.5f, 0.82f}, {600, 80}, {0, 0}},
                    {"МАГАЗИН СКИНОВ", "SKIN SHOP", "LOJA DE SKINS", "МАГАЗИН СКІНІВ"});
    localised_button(world, panel, "AcceptSkin", {{0.85f, 0.08f}, {220, 80}, {0, 0}},
                     {"ПРИНЯТЬ", "ACCEPT", "ACEITAR", "ПРИЙНЯТИ"}, *shop, "AcceptMenuSkin");
    // Coins for a video watched to the end (docs/economy.md).
    GameObject& video = ui::make_rect(world, panel, "WatchVideo", {{0.15f, 0.08f}, {300, 80}, {0, 0}});
    auto& reward = video.add_component<RewardedCoins>();
    reward.money = money.ref<MoneyManager>();
    localised_button(world, video, "WatchVideoButton", {{0.5f, 0.5f}, {300, 80}, {0, 0}},
                     {"ВИДЕО +" + std::to_string(reward.amount), "VIDEO +" + std::to_string(reward.amount),
                      "VÍDEO +" + std::to_string(reward.amount), "ВІДЕО +" + std::to_string(reward.amount)},
                     reward, "WatchVideo");
    GameObject& status = ui::make_text(world, video, "WatchVideoStatus", {{0.5f, 1.0f}, {300, 40}, {0, 28}}, "");
    style_label(status, 24);
    reward.status = text_of(status).ref<ui::Text>();
    GameObject& board = ui::make_panel(world, panel, "MissionBoard");
    board.set_active(false);
    board.add_component<BoardMission>();
    shop->panel2 = board.ref();

    // Preview models, one per skin; the shop shows one at a time. They hang under the
    // panel so that closing the shop hides them too.
    GameObject& preview = world.create_object("SkinPreview", &panel);
    preview.transform().set_position(settings.preview_position);
    shop->player = preview.ref();
    turnable(preview);
    // The menu's display models (where the chosen skin stands in the main menu).
    GameObject& display = world.create_object("MenuSkins");
    display.transform().set_position(settings.display_position);
    turnable(display);
    const std::int32_t chosen = keys::get(world.prefs(), keys::kChosenSkin1);
    engine::Ref<GameObject>* shown[] = {&shop->player1, &shop->player2, &shop->player3, &shop->player4, &shop->player5};
    for (std::size_t k = 0; k < settings.costs.size(); ++k) {
      Skin s;
      s.cost = settings.costs[k];
      shop->info.push_back(s);
      model(world, &preview, "Skin" + std::to_string(k), {0, 0, 0}, 0, skin_tint(k), character_tint(0));
      if (k < 5) {
        GameObject& m =
            model(world, &display, "player" + std::to_string(k + 1), {0, 0, 0}, 0, skin_tint(k), character_tint(0));
        // The menu shows the stored choice from the start, before the shop is ever
        // opened (the shop takes over the models once it runs).
        m.set_active(static_cast<std::int32_t>(k) == chosen);
        *shown[k] = m.ref();
      }
    }
  });
  return *shop;
}

vuborpersonaja& build_character_chooser(World& world, GameObject& parent, const CharacterChooserSettings& settings) {
  vuborpersonaja* chooser = nullptr;
  world.build([&] {
    GameObject& panel = screen_panel(world, parent, "CharacterChooser");
    chooser = &panel.add_component<vuborpersonaja>();
    localised_label(world, panel, "Title", {{0.5f, 0.87f}, {600, 80}, {0, 0}},
                    {"ПЕРСОНАЖ", "CHARACTER", "PERSONAGEM", "ПЕРСОНАЖ"});
    GameObject& models = world.create_object("Characters", &panel);
    models.transform().set_position(settings.position);
    turnable(models);
    for (int k = 0; k < settings.characters; ++k) {
      GameObject& m = model(world, &models, "Character" + std::to_string(k), {0, 0, 0}, k, skin_tint(0),
                            character_tint(static_cast<std::size_t>(k)));
      m.set_active(false);  // the chooser shows the stored one
      chooser->AllCharacters.push_back(m.ref());
    }
    GameObject& left =
        bound_button(world, panel, "ArrowToLeft", {{0.2f, 0.5f}, {120, 120}, {0, 0}}, "<", *chooser, "ArrowLeft");
    left.set_active(false);
    GameObject& right =
        bound_button(world, panel, "ArrowToRight", {{0.8f, 0.5f}, {120, 120}, {0, 0}}, ">", *chooser, "ArrowRight");
    GameObject& select = localised_button(world, panel, "ButtonSelectCharacter", {{0.5f, 0.15f}, {320, 100}, {0, 0}},
                                          four(shop_texts::Caption::Select), *chooser, "SelectCharacter");
    GameObject& marker = localised_label(world, panel, "TextSelectCharacter", {{0.5f, 0.15f}, {320, 100}, {0, 0}},
                                         four(shop_texts::Caption::Selected));
    chooser->ArrowToLeft = left.ref();
    chooser->ArrowToRight = right.ref();
    chooser->ButtonSelectCharacter = select.ref();
    chooser->TextSelectCharacter = marker.ref();

    // A card per character in the colour of its model, in a row under the title. The row
    // is as wide as the cards can travel, so every card stays in sight and takes taps
    // wherever the carousel rests: one outside the scroll area would be drawn but refuse
    // taps.
    CarouselSettings cards;
    cards.name = "CharacterCarousel";
    cards.captions.clear();
    for (int k = 0; k < settings.characters; ++k) {
      cards.captions.push_back(std::to_string(k + 1));
      cards.tints.push_back(character_tint(static_cast<std::size_t>(k)));
    }
    cards.spacing_px = 170;
    cards.button_size = {150, 100};
    cards.font_size = 44;
    const float travel = cards.spacing_px * static_cast<float>(std::max(settings.characters - 1, 0));
    // Above the model (under the title), so the model stands in full view between the
    // arrows with the select button at its feet.
    cards.at = {{0.5f, 0.7f}, {2 * travel + cards.button_size.x + 20, 120}, {0, 0}};
    cards.frame_only = true;
    SnapCarousel& carousel = build_snap_carousel(world, panel, cards);
    auto& link = panel.add_component<CharacterCarousel>();
    link.carousel = carousel.ref<SnapCarousel>();
    link.chooser = chooser->ref<vuborpersonaja>();
    // A tap on a card shows that character, as the arrows would step to it.
    for (std::size_t k = 0; k < carousel.bttn.size(); ++k)
      button_of(*carousel.bttn[k])
          .on_click.add_call(link, "ShowCard", {engine::CallValue{static_cast<std::int32_t>(k)}});
  });
  return *chooser;
}

SnapCarousel& build_snap_carousel(World& world, GameObject& parent, const CarouselSettings& settings) {
  SnapCarousel* carousel = nullptr;
  world.build([&] {
    GameObject& area = ui::make_image(world, parent, settings.name, settings.at);
    const Vec2 view = settings.at.size;
    if (settings.frame_only) {
      // The area stays a (clear) target so a drag anywhere along the row moves it.
      area.get_component<ui::Image>()->color.a = 0.0f;
      GameObject& slot = ui::make_image(
          world, area, settings.name + " Slot",
          {{0.5f, 0.5f}, {settings.button_size.x + 16, std::min(settings.button_size.y + 16, view.y)}, {0, 0}});
      auto& frame = *slot.get_component<ui::Image>();
      frame.color = {1.0f, 1.0f, 1.0f, 0.35f};
      frame.raycast_target = false;
    }
    // Wide enough that a drag can bring any button to the centre and the content still
    // covers the area (the scroll area never shows past its content's edges).
    const float reach =
        settings.spacing_px * static_cast<float>(settings.captions.empty() ? 0 : settings.captions.size() - 1);
    GameObject& content =
        ui::make_rect(world, area, settings.name + " Content", {{0.5f, 0.5f}, {view.x + 2 * reach, view.y}, {0, 0}});
    GameObject& centre = ui::make_rect(world, area, settings.name + " Center", {{0.5f, 0.5f}, {10, 10}, {0, 0}});
    auto& scroll = area.add_component<ui::ScrollRect>();
    scroll.content = content.get_component<ui::RectTransform>()->ref<ui::RectTransform>();
    scroll.vertical = false;
    if (settings.second) carousel = &area.add_component<SnapScrolling2>();
    else carousel = &area.add_component<SnapScrolling>();
    carousel->panel = scroll.content;
    carousel->center = centre.get_component<ui::RectTransform>()->ref<ui::RectTransform>();
    for (std::size_t k = 0; k < settings.captions.size(); ++k) {
      GameObject& b = ui::make_button(
          world, content, settings.name + " Button" + std::to_string(k),
          {{0.5f, 0.5f}, settings.button_size, {settings.spacing_px * static_cast<float>(k), 0}}, settings.captions[k]);
      if (b.transform().child_count() > 0)
        if (auto* t = b.transform().child(0)->game_object().get_component<ui::Text>())
          t->font_size = settings.font_size;
      if (k < settings.tints.size()) {
        const Vec4& t = settings.tints[k];
        b.get_component<ui::Image>()->color = {t.r, t.g, t.b, t.a};
      }
      carousel->bttn.push_back(b.ref());
    }
    auto& relay = area.add_component<DragRelay>();
    relay.begin_drag.add_call(*carousel, "StartDrag");
    relay.end_drag.add_call(*carousel, "EndDrag");
  });
  return *carousel;
}

SetColorCar& build_colour_screen(World& world, GameObject& parent, const ColourScreenSettings& settings) {
  SetColorCar* painter = nullptr;
  world.build([&] {
    GameObject& panel = screen_panel(world, parent, "CarColours");
    painter = &panel.add_component<SetColorCar>();
    panel.add_component<ShowroomLook>();
    for (std::size_t k = 0; k < kCarColours.size(); ++k) {
      const CarColour& c = kCarColours[k];
      const float x = 0.1f + 0.8f * static_cast<float>(k) / static_cast<float>(kCarColours.size() - 1);
      GameObject& b = bound_button(world, panel, "Colour" + std::string(c.name), {{x, 0.12f}, {110, 110}, {0, 0}}, "",
                                   *painter, "SetColor" + std::string(c.name));
      b.get_component<ui::Image>()->color = {c.rgba().r, c.rgba().g, c.rgba().b, 1.0f};
    }
    localised_label(world, panel, "Title", {{0.5f, 0.82f}, {600, 80}, {0, 0}},
                    {"ЦВЕТ МАШИНЫ", "CAR COLOUR", "COR DO CARRO", "КОЛІР АВТО"});
    GameObject& car = world.create_object("ColourCar", &panel);
    car.transform().set_position(settings.car_position);
    auto& turn = car.add_component<rotateCar>();
    turn.Speed = settings.turn_speed;
    turn.rot = settings.turn_rot;
    GameObject& body = world.create_object("Body", &car);
    body.transform().set_local_scale({1.8f, 0.6f, 4.0f});
    GameObject& roof = world.create_object("Roof", &car);
    roof.transform().set_local_position({0, 0.6f, -0.2f});
    roof.transform().set_local_scale({1.6f, 0.5f, 2.0f});
    painter->ColorRed1 = engine::add_primitive(body, engine::PrimitiveType::Cube).ref<engine::MeshRenderer>();
    painter->ColorRed2 = engine::add_primitive(roof, engine::PrimitiveType::Cube).ref<engine::MeshRenderer>();
    // Beside the car, not on it: the car turns, the lamp stays where the viewer is.
    GameObject& lamp = world.create_object("ColourCarLamp", &panel);
    lamp.transform().set_position(settings.car_position + settings.lamp_offset);
    auto& light = lamp.add_component<engine::Light>();
    light.type = engine::LightType::Point;
    light.color = {1.0f, 0.95f, 0.88f};
    light.intensity = settings.lamp_intensity;
    light.range = settings.lamp_range;
  });
  return *painter;
}

// Builds the match's car with the same body and roof as the colour screen's, but with a network
// view and no turntable. The view id must be the same on each client, or remote calls won't find
// this car.
SetColorCarNet& build_colour_car(World& world, int view_id, Vec3 position, GameObject* parent) {
  SetColorCarNet* net = nullptr;
  world.build([&] {
    GameObject& car = world.create_object("ColourCarNet", parent);
    car.transform().set_position(position);
    // SetColorCarNet sends through this view when it first becomes active, so the view has to be
    // on the same object with its id already set.
    car.add_component<engine::NetworkView>().view_id = view_id;
    net = &car.add_component<SetColorCarNet>();
    GameObject& body = world.create_object("Body", &car);
    body.transform().set_local_scale({1.8f, 0.6f, 4.0f});
    GameObject& roof = world.create_object("Roof", &car);
    roof.transform().set_local_position({0, 0.6f, -0.2f});
    roof.transform().set_local_scale({1.6f, 0.5f, 2.0f});
    engine::Material scene_paint;
    // This paint shows until a remote call brings the master's colour, and it stays if the master
    // has none stored.
    scene_paint.color = kColourCarSceneColour;
    net->ColorRed1 = engine::add_primitive(body, engine::PrimitiveType::Cube, scene_paint).ref<engine::MeshRenderer>();
    net->ColorRed2 = engine::add_primitive(roof, engine::PrimitiveType::Cube, scene_paint).ref<engine::MeshRenderer>();
  });
  return *net;
}

}  // namespace hw::game
