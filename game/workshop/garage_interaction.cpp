// Garage interaction of CarConstructorCore: in Garage mode the part under the pointer
// lights up and the pointer image shows what a click would do; a click unmounts, swings
// open or shut, or paints, by the selected action. A first click on a suspension or
// engine part in the overall view moves the camera to its wheel or to the engine; the
// camera switch also decides which groups can be hit at all (layer 2 is ignored by the
// click ray), and the group toggles hide whole groups the same way.
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/tags.hpp"
#include "game/workshop/cam_control.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/paint_material.hpp"

namespace hw::game::workshop {

namespace {

using CamType = CamControl::CamType;
constexpr int kClickable = layers::kDefault;
constexpr int kUnclickable = layers::kIgnoreRaycast;

bool named(const eng::GameObject& o, const std::string& material) {
  if (material.empty()) return false;
  auto* pm = o.get_component<PaintMaterial>();
  return pm && (pm->name == material || pm->name == material + " (Instance)");
}

bool over_interface(eng::World& world, eng::Vec2 screen_point) {
  auto* system = world.system<eng::gui::GuiSystem>();
  if (!system) return false;
  const eng::gui::Gui& g = system->gui();
  eng::Vec2 p = g.to_gui(screen_point);
  for (const eng::gui::DrawCommand& d : g.drawn()) {
    if (d.kind == eng::gui::DrawKind::Label || d.kind == eng::gui::DrawKind::Texture) continue;
    const eng::Rect& r = d.rect;
    if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) return true;
  }
  return false;
}

}  // namespace

void CarConstructorCore::RayCasting() {
  if (!CameraController) return;
  auto* camera = game_object().get_component<eng::Camera>();
  if (!camera) return;
  // A finger acts as the mouse: a touch that lands is a press of the left button there.
  eng::Input& in = world().input();
  eng::Vec2 m = in.mouse_position();
  bool pressed = in.mouse_button_down(0);
  for (const eng::Touch& t : in.touches())
    if (t.phase == eng::TouchPhase::Began) {
      m = t.position;
      pressed = true;
    }
  eng::Ray ray = camera->screen_point_to_ray({m.x, m.y, 0});
  if (!objectHit) SetCursor({});
  auto found = eng::PhysicsWorld::of(world()).raycast(ray, eng::kInfinity, ~eng::layer_bit(kUnclickable));
  // A pointer over a button or box of the screens works that control, not the part behind.
  if (over_interface(world(), m)) found.reset();
  if (found) hit = *found;
  CarPart* old = objectHit ? objectHit->get_component<CarPart>() : nullptr;
  if (!found || !found->collider) {
    if (old) UnHightlight(*objectHit);
    objectHit.reset();
    return;
  }
  eng::GameObject& hit_object = found->collider->game_object();
  if (old && objectHit.get() != &hit_object) UnHightlight(*objectHit);
  objectHit = hit_object.ref();

  CarPart* e = hit_object.get_component<CarPart>();
  if (!e || !(e->unMountable || e->paintable)) {
    SetCursor({});
    return;
  }
  Hightlight(hit_object);
  ObjectRef keep = objectHit;
  if (pressed) {
    CamType cam = CameraController->camtype;
    bool body = e->parttype == CarPart::PartType::BodyPart;
    bool susp = e->parttype == CarPart::PartType::SuspensionPart;
    bool engine_part = e->parttype == CarPart::PartType::EnginePart;
    if (e->unMountable && ClickAction == 0 &&
        (body || (susp && cam != CamType::BodyCam && cam != CamType::EngineCam) ||
         (engine_part && cam == CamType::EngineCam))) {
      UnMountPart(*e, true, true);
    }
    if (e->openable && ClickAction == 1) OpenClosePart(hit_object);
    if (e->paintable && ClickAction == 2) PaintPart(hit_object);
    if (susp && cam == CamType::BodyCam && ClickAction != 2) {
      static constexpr CamType kWheelCam[] = {CamType::WheelFLCam, CamType::WheelFRCam, CamType::WheelRLCam,
                                              CamType::WheelRRCam};
      ChangeCamera(static_cast<int>(kWheelCam[static_cast<int>(e->location) & 3]));
    }
    if (engine_part && cam != CamType::EngineCam) ChangeCamera(static_cast<int>(CamType::EngineCam));
  }
  // The part may have gone to the garage by now; its flags are still what the image shows.
  switch (ClickAction) {
    case 0: SetCursor(e->unMountable ? MountCursor : std::string()); break;
    case 1:
      if (e->openable) SetCursor(TuneCursor);
      break;
    case 2:
      if (e->paintable) SetCursor(PaintCursor);
      break;
    default: break;
  }
}

void CarConstructorCore::Hightlight(eng::GameObject& object) {
  if (auto* r = object.get_component<eng::MeshRenderer>()) r->material.emission_color = {0.5f, 0.5f, 0.5f, 1};
}

void CarConstructorCore::UnHightlight(eng::GameObject& object) {
  if (auto* r = object.get_component<eng::MeshRenderer>()) r->material.emission_color = {0, 0, 0, 1};
}

void CarConstructorCore::SetCursor(const std::string& image) { cursor_ = image; }

// ---- opening and closing ---------------------------------------------------------------

void CarConstructorCore::OpenClosePart(eng::GameObject& object) {
  if (RotatePart) return;
  CarPart* p = object.get_component<CarPart>();
  if (!p) return;
  RotationVector = axis_vector(p->rotationAxis);
  if (p->opendirection == CarPart::OpenDirection::Negative) RotationVector = -RotationVector;
  RotatePart = true;
  PartToRotate = object.ref();
  Timer = 0;
  if (!p->IsOpen) play(DoorOpenSound, "Door open sound of car construction core script is not assigned!");
}

void CarConstructorCore::OpenCloseParts() {
  if (!PartToRotate) return;
  CarPart* p = PartToRotate->get_component<CarPart>();
  if (!p) return;
  if (RotatePart) PartToRotate->transform().rotate(p->IsOpen ? -RotationVector : RotationVector, eng::Space::Self);
  if (!p->IsOpen && RotatePart && Timer > 1) {
    p->IsOpen = true;
    RotatePart = false;
  } else if (p->IsOpen && RotatePart && Timer > 1) {
    p->IsOpen = false;
    PartToRotate->transform().set_local_euler_angles(p->defRot);
    RotatePart = false;
    play(DoorCloseSound, "Door close sound of car construction core script is not assigned!");
  }
}

// ---- painting --------------------------------------------------------------------------

void CarConstructorCore::PaintPart(eng::GameObject& object) {
  if (ColorSelected >= 0 && static_cast<std::size_t>(ColorSelected) < BodyColors.size())
    if (auto* r = object.get_component<eng::MeshRenderer>();
        r && (named(object, CarPaintMaterial) || named(object, RimPaintMaterial)))
      r->material.color = BodyColors[static_cast<std::size_t>(ColorSelected)];
  play(Spray, "Spray sound of car constructor core is not assigned!");
}

void CarConstructorCore::ApplyVinyl(const std::string& texture) {
  // A part copied for the car reads "(Instance)"; one never touched reads the plain name.
  // Both take the livery, so a livery reaches every car paint surface.
  for (auto& r : carparts) {
    if (!r) continue;
    for (auto* mr : r->game_object().get_components_in_children<eng::MeshRenderer>(true))
      if (named(mr->game_object(), CarPaintMaterial)) mr->material.main_texture = texture;
  }
}

// ---- group visibility ------------------------------------------------------------------

void CarConstructorCore::HideShowRoots() {
  if (!Body || !Suspension || !Engine) return;
  for (auto [root, show] : {std::pair{&Body, BodyShow}, {&Suspension, SuspensionShow}, {&Engine, EngineShow}}) {
    for (auto* r : (*root)->get_components_in_children<eng::MeshRenderer>(false)) {
      if (!show && r->enabled()) {
        r->set_enabled(false);
        r->game_object().set_layer(kUnclickable);
      } else if (show && !r->enabled()) {
        r->set_enabled(true);
        r->game_object().set_layer(kClickable);
      }
    }
  }
}

}  // namespace hw::game::workshop
