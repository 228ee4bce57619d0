// The workshop's screens, drawn by CarConstructorCore in every interface pass (layout, one
// per input event, repaint): the car choice, the garage (status box, action bar, group
// toggles, garage list, paint colours and liveries), the shop (money, group tabs, the
// template list with prices, the preview description), the driving overlay, and the tip
// box over all of them. Rectangles are (left, top, width, height) in pixels from the top-
// left; W / 2 is an integer division, as the layout was designed on whole pixels.
//
// The tip's time runs once per pass, so a tip lasts a fraction of its seconds in real time.
// The shop list finds the hovered row from the pointer's place in the list (rather than by
// a tooltip per row, which the interface would show beside the pointer).
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "game/workshop/workshop_door.hpp"

namespace hw::game::workshop {

namespace {

namespace gui = ::hw::engine::gui;
using eng::Rect;

gui::TextureRef texture(const std::string& name) {
  if (name.empty()) return {};
  return std::make_shared<const gui::Texture>(gui::Texture{name, 0, 0});
}

// An icon with a caption: the caption shows where the icon cannot be drawn, and names the
// control for the automation console.
gui::Content icon(const std::string& name, std::string caption) {
  gui::Content c(texture(name));
  c.text = std::move(caption);
  return c;
}

float half(float v) { return static_cast<float>(static_cast<int>(v) / 2); }

const std::string& family_of(const CarPart& p) {
  switch (p.parttype) {
    case CarPart::PartType::BodyPart: return p.BodyType;
    case CarPart::PartType::EnginePart: return p.EngineType;
    case CarPart::PartType::SuspensionPart: return p.SuspensionType;
  }
  return p.BodyType;
}

const eng::Color kGreen{0, 1, 0, 1};
const eng::Color kRed{1, 0, 0, 1};

}  // namespace

void CarConstructorCore::on_gui() {
  if (!AreNecessaryVarsAssigned) return;
  gui::Gui& g = gui::of(world());
  gui::GuiSkin& skin = g.skin();
  auto W = static_cast<float>(world().app().screen_width);
  auto H = static_cast<float>(world().app().screen_height);

  // 1. The tip's time, once per pass. The box itself is drawn after the screens, so the
  //    shop's full-screen background does not dim it.
  bool tip = ShowTipText && timeGone < timeToShow;
  if (tip) timeGone += world().time().delta_time();
  // 2. The shared styles.
  CustomButton = skin.button;
  CustomBoxStyle1 = skin.box;
  CustomLabelStyle = skin.label;
  skin.button.alignment = gui::TextAnchor::MiddleCenter;
  // Captions such as "Choose another car" fit the 150-pixel buttons at this size.
  skin.button.font_size = 14;
  skin.label.text_color = eng::Color::white();
  skin.label.bold = true;

  // 3. - 4.
  if (!Car || ChooseCar) {
    car_choice_screen(W, H);
  } else {
    if (Shop) shop_screen(W, H);
    skin.box.alignment = gui::TextAnchor::UpperCenter;
    skin.box.font_size = 24;
    if (gameMode == GameMode::Garage && !Shop) garage_screen(W, H);
    else if (gameMode == GameMode::Driving) driving_overlay(W, H);
  }

  if (tip) {
    gui::GuiStyle tip_style = skin.box;
    tip_style.alignment = gui::TextAnchor::MiddleCenter;
    tip_style.font_size = FontSize;
    tip_style.bold = true;
    // The box's width comes from the text's length at about half an em a character; this
    // bold face is wider, so a long line ("You don't have enough money!") ran out over the
    // box's sides. It wraps inside the box instead, which is tall enough for two lines.
    tip_style.word_wrap = true;
    g.box(Rect(half(W) - static_cast<float>(boxwidth / 2), 150, static_cast<float>(boxwidth), 100), TextToShow,
          tip_style);
  }

  // The pointer image, drawn by software over everything at the pointer's top-left.
  world().app().cursor_visible = cursor_.empty();
  if (!cursor_.empty()) {
    eng::Vec2 at = g.to_gui(world().input().mouse_position());
    g.draw_texture(Rect(at.x, at.y, 32, 32), texture(cursor_));
  }
}

// ---- car choice ------------------------------------------------------------------------

void CarConstructorCore::car_choice_screen(float W, float) {
  gui::Gui& g = gui::of(world());
  g.box(Rect(half(W) - 100, 50, 200, 200), "Choose car");
  // The container's children may change when a car is chosen; walk a copy.
  std::vector<eng::Transform*> cars;
  if (CarsContainer) cars = CarsContainer->transform().children();
  int i = 0;
  for (eng::Transform* t : cars) {
    auto* k = t->game_object().get_component<ParametersKeeper>();
    std::string label = k ? k->CarName : t->game_object().name();
    if (g.button(Rect(half(W) - 90, 90 + 30 * static_cast<float>(i), 180, 25), label)) {
      choose_car(t->game_object());
      return;
    }
    ++i;
  }
  // A way out of the box without choosing: back to the car in the garage, or, with none
  // yet, to the main menu. At the box's foot, or under the last car when they fill it.
  const float y = std::max(215.0f, 90 + 30 * static_cast<float>(i) + 5);
  if (Car) {
    if (g.button(Rect(half(W) - 90, y, 180, 25), "Back to garage")) ChooseCar = false;
  } else if (g.button(Rect(half(W) - 90, y, 180, 25), "Main menu")) {
    if (auto* door = game_object().get_component<WorkshopDoor>()) door->BackToMenu();
    else world().scenes().load(scene_index::kMenu);
  }
}

// ---- shop ------------------------------------------------------------------------------

void CarConstructorCore::shop_screen(float W, float H) {
  gui::Gui& g = gui::of(world());
  g.box(Rect(0, 0, W, H), "Money: " + std::to_string(Money), BoxStyleForBackground);
  if (g.button(Rect(W - 170, 20, 150, 30), "GARAGE")) {
    close_shop();
    return;
  }
  std::vector<gui::Content> tabs(PartGroupNames.begin(), PartGroupNames.end());
  PartGroupIndex = g.selection_grid(Rect(0.25f * W + 40, 20, 150, 100), PartGroupIndex, tabs, 1);
  if (PreviewPart)
    if (CarPart* p = PreviewPart->get_component<CarPart>())
      g.label(Rect(0.3f * W, 0.7f * H, 0.6f * W, 0.3f * H), p->Description, LabelStyleForDescription);

  const std::string& car_name = ParamsKeeper ? ParamsKeeper->CarName : std::string();
  auto belongs = [&](const CarPart& p) {
    return static_cast<int>(p.parttype) == PartGroupIndex && family_of(p) == car_name;
  };
  int m = 0;
  for (auto& r : PartsInShop)
    if (r && belongs(*r)) ++m;
  scrollPosition = g.begin_scroll_view(Rect(20, 20, 0.25f * W, H - 40), scrollPosition,
                                       Rect(0, 0, 220, 23 * static_cast<float>(m) + 23));
  // Prices such as "5200$" on one line in their 40-pixel column, on the row's middle line
  // and flush right: a four-figure price left-aligned ran past the row's edge into the
  // list's clip on narrow screens (0.2 W + 40 is the row's own right edge).
  gui::GuiStyle price_style = g.skin().label;
  price_style.font_size = 12;
  price_style.word_wrap = false;
  price_style.alignment = gui::TextAnchor::MiddleRight;
  // The row under the pointer (or the finger of this pass's event), in the list's own space.
  eng::Vec2 at = g.current_event().mouse_position;
  int hovered_row = -1;
  if (at.x >= 20 && at.x < 20 + 0.25f * W && at.y >= 20 && at.y < H - 20) {
    float y = at.y - 20 + scrollPosition.y;
    int row = static_cast<int>(std::floor(y / 23));
    if (y - 23 * static_cast<float>(row) < 22) hovered_row = row;
  }
  int A = 0;
  int hovered = -1;
  for (std::size_t i = 0; i < PartsInShop.size(); ++i) {
    CarPart* p = PartsInShop[i].get();
    if (p && belongs(*p)) {
      g.box(Rect(0, 23 * static_cast<float>(A), 0.25f * W, 22), "  " + p->showedname, BoxStyleForParts);
      g.label(Rect(0.2f * W, 23 * static_cast<float>(A), 40, 20), std::to_string(p->Price) + "$", price_style);
      if (A == hovered_row) hovered = static_cast<int>(i);
      ++A;
    }
  }
  // The hovered template goes on show (a new preview only when it is another model).
  if (hovered >= 0) {
    PartIndex = hovered;
    CarPart* shown = PreviewPart ? PreviewPart->get_component<CarPart>() : nullptr;
    if (!shown || shown->showedname != PartsInShop[static_cast<std::size_t>(hovered)]->showedname) MakePreviewPart();
  }
  g.end_scroll_view();
  // A press no control took buys what the preview shows.
  if (g.event_type() == gui::EventType::MouseDown && PreviewPart)
    if (CarPart* shown = PreviewPart->get_component<CarPart>()) {
      g.current_event().use();
      BuyPart(*shown);
    }
}

// ---- garage ----------------------------------------------------------------------------

bool CarConstructorCore::list_row_refused(const CarPart& part) const {
  if (flag_of(part)) return true;
  auto mounted = active_car_parts();
  if (part.Dependent) {
    std::set<std::string> present;
    for (const ObjectRef& root : {Body, Suspension, Engine})
      if (root)
        for (CarPart* p : root->get_components_in_children<CarPart>(false)) present.insert(p->showedname);
    int found = 0, wanted = 0;
    for (auto& d : part.DependsOn) {
      CarPart* dp = d ? d->get_component<CarPart>() : nullptr;
      ++wanted;
      if (dp && present.count(dp->showedname)) ++found;
    }
    bool ok = part.DependsOnAll ? found == wanted : found > 0;
    if (!ok) return true;
  }
  for (CarPart* p : mounted)
    if (p->showedname == part.showedname) return true;
  return false;
}

void CarConstructorCore::garage_screen(float W, float H) {
  gui::Gui& g = gui::of(world());
  gui::GuiSkin& skin = g.skin();
  if (g.button(Rect(W - 170, 10, 150, 30), "RACE!")) {
    RaceModeInitialize();
    return;
  }
  g.box(Rect(W - 220, 150, 210, 120), "Engine check");
  if (g.button(Rect(W - 170, 50, 150, 30), "SHOP")) {
    open_shop();
    return;
  }
  if (g.button(Rect(W - 170, 90, 150, 30), "Choose another car")) {
    ChooseCar = true;
    return;
  }
  // The way back to the main menu, under the status box.
  if (g.button(Rect(W - 170, 280, 150, 30), "Main menu")) {
    if (auto* door = game_object().get_component<WorkshopDoor>()) door->BackToMenu();
    else world().scenes().load(scene_index::kMenu);
    return;
  }
  // The status lines are one line each in their 190-pixel rows.
  gui::GuiStyle status = skin.label;
  status.font_size = 12;
  status.word_wrap = false;
  gui::GuiStyle plain = status;
  status.text_color = isEngineOk ? kGreen : kRed;
  g.label(Rect(W - 200, 180, 190, 20), std::string("Engine: ") + (isEngineOk ? "Ready" : "not ready"), status);
  status.text_color = isSuspensionOk ? kGreen : kRed;
  g.label(Rect(W - 200, 200, 190, 20), std::string("Suspension: ") + (isSuspensionOk ? "OK" : "Wrong"), status);
  float power = ParamsKeeper ? ParamsKeeper->Engine.MotorPower : 0.0f;
  std::string hp = isEngineOk ? std::to_string(static_cast<int>(power / 4)) : "-";
  g.label(Rect(W - 200, 220, 190, 20), "Current engine power: " + hp + " hp", plain);
  g.label(Rect(W - 200, 240, 190, 20), "Car mass: " + std::to_string(car_mass) + " kg", plain);
  ClickAction = g.toolbar(Rect(half(W) - 75, 15, 150, 50), ClickAction,
                          {icon(MountIcon, "Mount"), icon(TuneIcon, "Tune"), icon(PaintIcon, "Paint")});
  skin.button.alignment = gui::TextAnchor::MiddleLeft;
  skin.button.bold = true;
  skin.box.font_size = 12;

  // 2. Paint colours and liveries.
  if (ClickAction == 2) {
    auto n = static_cast<float>(BodyColors.size());
    std::vector<gui::Content> swatches;
    for (std::size_t i = 0; i < BodyColors.size(); ++i)
      swatches.push_back(
          icon(i < BodyColorsIcons.size() ? BodyColorsIcons[i] : std::string(), "Colour " + std::to_string(i + 1)));
    ColorSelected = g.toolbar(Rect(half(W) - 15 * n, 80, 30 * n, 30), ColorSelected, swatches);
    if (ParamsKeeper) {
      auto v = static_cast<float>(ParamsKeeper->vinyls.size());
      for (std::size_t i = 0; i < ParamsKeeper->vinyls.size(); ++i)
        if (g.button(Rect(60 * static_cast<float>(i) + half(W) - 30 * v, 120, 55, 30), ParamsKeeper->vinyls[i].Name))
          ApplyVinyl(ParamsKeeper->vinyls[i].texture);
    }
  }
  // 3. Group toggles; a hidden group's button shows dimmed.
  for (auto [image, flag, x, name] :
       {std::tuple{&BodyIcon, &BodyShow, 30.0f, "Body"}, std::tuple{&SuspIcon, &SuspensionShow, 90.0f, "Suspension"},
        std::tuple{&EngineIcon, &EngineShow, 150.0f, "Engine"}}) {
    eng::Color keep = g.color;
    if (!*flag) g.color = eng::Color(1, 1, 1, 0.4f);
    if (g.button(Rect(x, 15, 50, 50), icon(*image, name))) *flag = !*flag;
    g.color = keep;
  }
  // 4. The garage list.
  const std::string& car_name = ParamsKeeper ? ParamsKeeper->CarName : std::string();
  float x = 20;
  int row = 0;
  for (std::size_t i = 0; i < InactiveCarParts.size(); ++i) {
    CarPart* p = InactiveCarParts[i].get();
    if (!p) continue;
    bool listed =
        (p->parttype == CarPart::PartType::BodyPart && BodyShow && p->BodyType == car_name) ||
        (p->parttype == CarPart::PartType::SuspensionPart && SuspensionShow && p->SuspensionType == car_name) ||
        (p->parttype == CarPart::PartType::EnginePart && EngineShow);
    if (!listed) continue;
    if (75 + 22 * static_cast<float>(row) > H - 10) {
      x += 220;
      row = 0;
    }
    eng::Color keep = g.color;
    g.color = list_row_refused(*p) ? kRed : kGreen;
    bool pressed = g.button(Rect(x, 75 + 22 * static_cast<float>(row), 200, 20), family_of(*p) + " " + p->showedname);
    g.color = keep;
    ++row;
    if (pressed) {
      // The list changes under a mount; the rest is drawn in the next pass.
      MountPart(*p, true, static_cast<int>(i));
      return;
    }
  }
  // 1. Name tag of the part under the pointer: drawn last, over the rest, so that its coming
  //    and going never changes which control a press and its release belong to.
  if (objectHit)
    if (CarPart* p = objectHit->get_component<CarPart>()) {
      eng::Vec2 m = world().input().mouse_position();
      g.box(Rect(m.x + 30, H - m.y, 8 * static_cast<float>(p->showedname.size()), 20), p->showedname);
    }
}

// ---- driving ---------------------------------------------------------------------------

void CarConstructorCore::driving_overlay(float W, float) {
  gui::Gui& g = gui::of(world());
  if (g.button(Rect(W - 170, 10, 150, 30), "Back to garage")) {
    back_to_garage();
    return;
  }
  float power = ParamsKeeper ? ParamsKeeper->Engine.MotorPower : 0.0f;
  g.label(Rect(15, 20, 190, 40), "Current engine power: " + std::to_string(static_cast<int>(power / 4)) + " hp");
}

}  // namespace hw::game::workshop
