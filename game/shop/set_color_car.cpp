#include "game/shop/set_color_car.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/render_settings.hpp"

namespace hw::game {

void paint_car(engine::Ref<engine::MeshRenderer>& first, engine::Ref<engine::MeshRenderer>& second,
               const CarColour& colour) {
  if (auto* r = first.get()) r->material.color = colour.rgba();
  if (auto* r = second.get()) r->material.color = colour.rgba();
}

// ---- SetColorCar ----

void SetColorCar::declare_methods(engine::MethodTable& t) {
  // The screen's buttons are bound to "SetColor" plus the table's colour name, so renaming a
  // string here or a name in kCarColours alone breaks that button.
  t.add("SetColorRed", &SetColorCar::SetColorRed);
  t.add("SetColorBlack", &SetColorCar::SetColorBlack);
  t.add("SetColorGreen", &SetColorCar::SetColorGreen);
  t.add("SetColorAqua", &SetColorCar::SetColorAqua);
  t.add("SetColorOrange", &SetColorCar::SetColorOrange);
  t.add("SetColorPurple", &SetColorCar::SetColorPurple);
  t.add("SetColorYellow", &SetColorCar::SetColorYellow);
}

void SetColorCar::choose(CarColourId id) {
  const CarColour& c = car_colour(id);
  paint_car(ColorRed1, ColorRed2, c);
  keys::choose_car_colour(world().prefs(), c.key);
}

void SetColorCar::SetColorRed() { choose(CarColourId::Red); }
void SetColorCar::SetColorBlack() { choose(CarColourId::Black); }
void SetColorCar::SetColorGreen() { choose(CarColourId::Green); }
void SetColorCar::SetColorAqua() { choose(CarColourId::Aqua); }
void SetColorCar::SetColorOrange() { choose(CarColourId::Orange); }
void SetColorCar::SetColorPurple() { choose(CarColourId::Purple); }
void SetColorCar::SetColorYellow() { choose(CarColourId::Yellow); }

void SetColorCar::on_first_active() {
  if (!ColorRed1 && !ColorRed2)
    world().log().error(logcat::game, "SetColorCar on " + game_object().name() + " has no materials to paint");
  for (std::size_t k = 0; k < kCarColours.size(); ++k) {
    if (keys::has(world().prefs(), kCarColours[k].key)) {
      choose(static_cast<CarColourId>(k));
      return;
    }
  }
  SetColorGreen();
}

// ---- SetColorCarNet ----

void SetColorCarNet::declare_methods(engine::MethodTable& t) {
  t.add("SetColorNetRed", &SetColorCarNet::SetColorNetRed).remote_call();
  t.add("SetColorNetBlack", &SetColorCarNet::SetColorNetBlack).remote_call();
  t.add("SetColorNetGreen", &SetColorCarNet::SetColorNetGreen).remote_call();
  t.add("SetColorNetAqua", &SetColorCarNet::SetColorNetAqua).remote_call();
  t.add("SetColorNetOrange", &SetColorCarNet::SetColorNetOrange).remote_call();
  t.add("SetColorNetPurple", &SetColorCarNet::SetColorNetPurple).remote_call();
  t.add("SetColorNetYellow", &SetColorCarNet::SetColorNetYellow).remote_call();
}

void SetColorCarNet::SetColorNetRed() { paint_car(ColorRed1, ColorRed2, car_colour(CarColourId::Red)); }
void SetColorCarNet::SetColorNetBlack() { paint_car(ColorRed1, ColorRed2, car_colour(CarColourId::Black)); }
void SetColorCarNet::SetColorNetGreen() { paint_car(ColorRed1, ColorRed2, car_colour(CarColourId::Green)); }
void SetColorCarNet::SetColorNetAqua() { paint_car(ColorRed1, ColorRed2, car_colour(CarColourId::Aqua)); }
void SetColorCarNet::SetColorNetOrange() { paint_car(ColorRed1, ColorRed2, car_colour(CarColourId::Orange)); }
void SetColorCarNet::SetColorNetPurple() { paint_car(ColorRed1, ColorRed2, car_colour(CarColourId::Purple)); }
void SetColorCarNet::SetColorNetYellow() { paint_car(ColorRed1, ColorRed2, car_colour(CarColourId::Yellow)); }

void SetColorCarNet::on_first_active() {
  if (!network().client().is_master_client()) return;
  engine::NetworkView* v = view();
  if (!v) return;  // view() has logged the missing view
  // A call goes out for each flag present. With none stored nothing is sent, and the car keeps the
  // paint it was built with.
  for (const CarColour& c : kCarColours)
    if (keys::has(world().prefs(), c.key)) v->rpc(std::string(c.remote_call), net::Target::All, {}, true);
}

// ---- rotateCar ----

void rotateCar::update() { transform().rotate(rot * Speed * world().time().delta_time(), engine::Space::Self); }

// ---- ShowroomLook ----

void ShowroomLook::update() {
  auto& look = world().shared<engine::RenderSettings>();
  if (!holding) {
    kept_filter = look.grade_filter;
    kept_saturation = look.grade_saturation;
    holding = true;
  }
  look.grade_filter = {1, 1, 1};
  look.grade_saturation = 1.0f;
}

void ShowroomLook::on_disabled() {
  if (!holding) return;
  auto& look = world().shared<engine::RenderSettings>();
  look.grade_filter = kept_filter;
  look.grade_saturation = kept_saturation;
  holding = false;
}

}  // namespace hw::game
