#pragma once
// SetColorCar: the colour screen's seven colour buttons and the stored choice; the
// chosen colour paints the main colour of two materials of the shown car.
//
// Materials here are per renderer, so the two painted materials are named by the
// renderers that carry them.
//
// SetColorCarNet: the networked car of a match. Only on the room's master client, when
// it first becomes active, it sends the master's stored colour to every client as a
// buffered remote call, so players who join later see the same colour. The remote-call
// targets paint the two materials on every client and store nothing.
//
// rotateCar: the turntable under the shown car.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/shop/car_colours.hpp"

namespace hw::game {

// Sets the main colour of the materials of both renderers (a missing one is skipped).
void paint_car(engine::Ref<engine::MeshRenderer>& first, engine::Ref<engine::MeshRenderer>& second,
               const CarColour& colour);

class SetColorCar : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> ColorRed1;
  engine::Ref<engine::MeshRenderer> ColorRed2;

  void SetColorRed();
  void SetColorBlack();
  void SetColorGreen();
  void SetColorAqua();
  void SetColorOrange();
  void SetColorPurple();
  void SetColorYellow();

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;

 private:
  void choose(CarColourId id);
};

class SetColorCarNet : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::MeshRenderer> ColorRed1;
  engine::Ref<engine::MeshRenderer> ColorRed2;

  void SetColorNetRed();
  void SetColorNetBlack();
  void SetColorNetGreen();
  void SetColorNetAqua();
  void SetColorNetOrange();
  void SetColorNetPurple();
  void SetColorNetYellow();

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
};

class rotateCar : public engine::Component {
 public:
  float Speed = 0.0f;
  engine::Vec3 rot{0, 0, 0};  // degrees per second at Speed 1

 protected:
  void update() override;
};

// While the colour screen is open the scene's grade is left out (no blue filter, colours
// not greyed): the night grade would show every paint as a brownish grey. The grade in
// force when the screen opened comes back when it closes.
class ShowroomLook : public engine::Component {
 public:
  engine::Vec3 kept_filter{1, 1, 1};
  float kept_saturation = 1.0f;
  bool holding = false;

 protected:
  // Each frame while open, not on enabling: the screen is enabled once while the menu is
  // built, before the night's grade is set.
  void update() override;
  void on_disabled() override;
};

}  // namespace hw::game
