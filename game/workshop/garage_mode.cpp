// Garage mode of CarConstructorCore: the start, the frame loop, the construction and race
// entries, the car choice, buying, the shop preview and the camera switches.
//
// The start re-activates a preset car after deactivating the cars of the container:
// construction on an inactive car would find no active parts and leave the car
// invisible and unbuildable.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/tags.hpp"
#include "game/workshop/animated_car_parts.hpp"
#include "game/workshop/cam_control.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "game/workshop/part_clone.hpp"
#include "game/workshop/workshop_names.hpp"

namespace hw::game::workshop {

using CamType = CamControl::CamType;
// Whether a part can be clicked is controlled by moving its object between these layers.
constexpr int kClickable = layers::kDefault;
constexpr int kUnclickable = layers::kIgnoreRaycast;
constexpr int kPreview = layers::kWorkshopPreview;

std::string_view name_of(CamControl::CamType v) {
  static constexpr std::array<std::string_view, 8> kNames{"BodyCam",    "WheelFLCam", "WheelFRCam", "WheelRLCam",
                                                          "WheelRRCam", "EngineCam",  "Follow",     "Driver"};
  auto i = static_cast<std::size_t>(v);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

CarConstructorCore::CarConstructorCore() {
  PartGroupNames = {"Body", "Engine", "Suspension"};
  Money = 8500;
  // Creates the flag tables already at construction; on_first_active calls this again before the
  // first car is built.
  create_flag_tables();
}

void CarConstructorCore::declare_methods(eng::MethodTable& t) {
  // Button bindings of the garage screens.
  t.add("RaceModeInitialize", &CarConstructorCore::RaceModeInitialize);
  t.add("MakePreviewPart", &CarConstructorCore::MakePreviewPart);
  t.add("open_shop", &CarConstructorCore::open_shop);
  t.add("close_shop", &CarConstructorCore::close_shop);
  t.add("back_to_garage", &CarConstructorCore::back_to_garage);
}

// ---- start -----------------------------------------------------------------------------

void CarConstructorCore::CheckMainVariables() {
  AreNecessaryVarsAssigned = true;
  if (!PreviewCamera) {
    world().log().error(logcat::game, "Assign preview camera to CarConstructionCore");
    AreNecessaryVarsAssigned = false;
  }
}

void CarConstructorCore::on_first_active() {
  CheckMainVariables();
  if (!AreNecessaryVarsAssigned) return;
  PartsInShop.clear();
  if (ShopGO) {
    for (CarPart* p : ShopGO->get_components_in_children<CarPart>(true)) {
      PartsInShop.push_back(p->ref<CarPart>());
      p->capture_default_pose();
      if (p->parttype == CarPart::PartType::EnginePart && p->engineparttype == CarPart::EnginePartType::EngineBlock)
        EngineBlocks.push_back(p->ref<CarPart>());
    }
    for (auto& r : PartsInShop)
      if (r) r->game_object().set_active(false);
  }
  if (CarsContainer)
    for (CarPart* p : CarsContainer->get_components_in_children<CarPart>(true)) p->capture_default_pose();
  EngineShow = BodyShow = SuspensionShow = true;
  RaceModeInitialized = ConstructionModeInitialized = false;
  if (auto* cam = game_object().get_component<CamControl>()) CameraController = cam->ref<CamControl>();
  if (PreviewPartDummy) PreviewPartDummyDefPos = PreviewPartDummy->transform().position();
  if (PreviewCamera && !preview_camera_home_set_) {
    preview_camera_home_ = PreviewCamera->transform().position();
    preview_camera_home_set_ = true;
  }
  create_flag_tables();
  DeactiveateCars();
  if (Car) {
    Car->set_active(true);
    ConstructionModeInitialize();
  }
}

void CarConstructorCore::DeactiveateCars() {
  if (!CarsContainer) return;
  // Only the direct children are switched. Parts deeper down keep their own active flag, so what
  // is mounted on a car is not lost while the car is hidden.
  for (eng::Transform* ch : CarsContainer->transform().children()) ch->game_object().set_active(false);
}

// ---- construction start ----------------------------------------------------------------

void CarConstructorCore::place_car_at(const ObjectRef& point, bool garage) {
  if (point) {
    Car->transform().set_position_and_rotation(point->transform().position(), point->transform().rotation());
  } else if (garage) {
    Car->transform().set_position_and_rotation(eng::vec::zero, eng::quat_identity());
    world().log().warning(
        logcat::game, "Garage point transform of car construction core script is not assigned! Car set to (0,0,0).");
  } else {
    world().log().warning(logcat::game, "Race track point transform of car construction core script in not assigned!");
  }
}

void CarConstructorCore::ConstructionModeInitialize() {
  if (!Car) return;
  // 1. The car's lists, roots and components. A root the car lacks reads as absent
  //    (not as the previous car's).
  carparts.clear();
  for (CarPart* p : all_car_parts()) carparts.push_back(p->ref<CarPart>());
  auto root = [&](std::string_view name) {
    eng::Transform* t = Car->transform().find(name);
    return t ? t->game_object().ref() : ObjectRef{};
  };
  Body = root(names::kBodyRoot);
  Suspension = root(names::kSuspensionRoot);
  Engine = root(names::kEngineRoot);
  auto* anim = Car->get_component<AnimatedCarParts>();
  AnimCarParts = anim ? anim->ref<AnimatedCarParts>() : eng::Ref<AnimatedCarParts>{};
  auto* keeper = Car->get_component<ParametersKeeper>();
  ParamsKeeper = keeper ? keeper->ref<ParametersKeeper>() : eng::Ref<ParametersKeeper>{};
  auto* rb = Car->get_component<eng::Rigidbody>();
  car_rigidbody = rb ? rb->ref<eng::Rigidbody>() : eng::Ref<eng::Rigidbody>{};
  if (!ParamsKeeper) world().log().error(logcat::game, "Car " + Car->name() + " has no ParametersKeeper!");

  // 2. Checks, mass and the doubled-parts pass; then the garage list.
  checkEngine();
  checkSuspension();
  checkBody();
  RecalculateMass();
  CheckSameTypePart();
  MoveInactivePartsToGarage();
  CreateList();

  // 3. Stop the car where it is.
  if (car_rigidbody) {
    car_rigidbody->set_constraints(eng::kFreezeAll);
    car_rigidbody->set_constraints(eng::kFreezeNone);
    car_rigidbody->set_velocity(eng::vec::zero);
  }
  // 4. - 5.
  CloseOpenedParts();
  for (CarPart* p : active_car_parts())
    if (p->unMountable) AddMC(p->game_object());
  // 6. - 7.
  place_car_at(GaragePoint, true);
  if (CameraController) ChangeCamera(static_cast<int>(CamType::BodyCam));
  else world().log().error(logcat::game, "Camera controller is not assigned to main camera!");
  // 8. - 10.
  RaceModeInitialized = false;
  ConstructionModeInitialized = true;
  PutPartsAtTheirPlaces();
  if (ParamsKeeper) ParamsKeeper->Engine.IsEngineWorking = false;
}

void CarConstructorCore::CreateList() {
  InactiveCarParts.clear();
  if (!GarageGO) return;
  // Garage parts are inactive, so the search has to include inactive objects or the list would
  // come out empty.
  for (CarPart* p : GarageGO->get_components_in_children<CarPart>(true)) InactiveCarParts.push_back(p->ref<CarPart>());
}

// ---- race start ------------------------------------------------------------------------

void CarConstructorCore::RaceModeInitialize() {
  // Both flags change before the checks on purpose of the retry: if a check fails, gameMode is
  // Garage with ConstructionModeInitialized false, so the next update() runs the construction
  // entry, which restores the colliders and camera and clears RaceModeInitialized again.
  RaceModeInitialized = true;
  ConstructionModeInitialized = false;
  CloseOpenedParts();
  // The checks run one after another and the first failure ends the entry, so the player gets one
  // tip at a time. Each tip is built straight after its check because the engine and body tips
  // share PartTypeToBeMounted.
  checkEngine();
  if (!isEngineOk) {
    ShowTip(tips::engine_needs(PartTypeToBeMounted));
    gameMode = GameMode::Garage;
    return;
  }
  checkSuspension();
  if (!isSuspensionOk) {
    ShowTip(tips::suspension_incomplete());
    gameMode = GameMode::Garage;
    return;
  }
  checkBody();
  if (!isBodyOk) {
    ShowTip(tips::car_needs(PartTypeToBeMounted));
    gameMode = GameMode::Garage;
    return;
  }
  if (CameraController) ChangeCamera(static_cast<int>(CamType::Follow));
  // Goes over inactive parts as well as mounted ones.
  for (CarPart* p : all_car_parts()) RemoveMC(p->game_object());
  if (Car) place_car_at(RaceTrackPoint, false);
  // Garage mode wrote 10000 to each wheel collider every frame; without this reset the car would
  // start the race with its brakes on.
  set_brake_torque_all(0);
  if (car_rigidbody) car_rigidbody->set_constraints(eng::kFreezeNone);
  if (ParamsKeeper) ParamsKeeper->Engine.IsEngineWorking = true;
  // Set last, so a race started from the button counts as driving only once all three checks have
  // passed.
  gameMode = GameMode::Driving;
}

void CarConstructorCore::set_brake_torque_all(float torque) {
  // Does nothing without a keeper, and wheels without a collider are skipped.
  if (!ParamsKeeper) return;
  for (auto& w : ParamsKeeper->Wheels)
    if (w.WheelCollider) w.WheelCollider->brake_torque = torque;
}

// ---- frame loop ------------------------------------------------------------------------

void CarConstructorCore::update() {
  Timer += world().time().delta_time();
  if (!AreNecessaryVarsAssigned || !Car || !ParamsKeeper) return;
  // The body shell takes clicks only while painting.
  if (eng::GameObject* shell = ParamsKeeper->Body.CarBody.get())
    shell->set_layer(ClickAction == 2 ? kClickable : kUnclickable);
  if (world().input().axis("Mouse ScrollWheel") < 0) ChangeCamera(static_cast<int>(CamType::BodyCam));
  if (PreviewCamera && PreviewPartDummy) {
    PreviewCamera->transform().look_at(PreviewPartDummy->transform());
    PreviewPartDummy->transform().rotate(eng::vec::up, 1.0f, eng::Space::Self);
  }
  if (gameMode == GameMode::Garage) {
    if (!Shop && !ChooseCar) RayCasting();
    else SetCursor({});  // nothing on the car is under the pointer then
    HideShowRoots();
    OpenCloseParts();
    if (!ConstructionModeInitialized) ConstructionModeInitialize();
    set_brake_torque_all(10000);
  } else {
    SetCursor({});
    if (!RaceModeInitialized) RaceModeInitialize();
    if (world().input().key_down("c")) ChangeRaceCamera();
  }
}

void CarConstructorCore::ChangeRaceCamera() {
  if (!CameraController) return;
  // A reference into the controller: the assignments below change the view directly and leave the
  // click layers alone, unlike ChangeCamera. The cycle is Driver, Follow, BodyCam, Driver; since a
  // race starts in Follow, the first press gives BodyCam. Wheel and engine views are left as they
  // are.
  CamType& t = CameraController->camtype;
  switch (t) {
    case CamType::Driver: t = CamType::Follow; break;
    case CamType::Follow: t = CamType::BodyCam; break;
    case CamType::BodyCam: t = CamType::Driver; break;
    default: break;
  }
}

// ---- car choice and shop screens -------------------------------------------------------

void CarConstructorCore::choose_car(eng::GameObject& car) {
  // Has to come first, while ParamsKeeper still belongs to the car being left; the construction
  // entry replaces it.
  if (ParamsKeeper) ParamsKeeper->WheelsTouchedGround = false;
  DeactiveateCars();
  Car.reset();
  // DeactiveateCars may just have switched this same car off. It must be active again before the
  // construction entry, which collects parts active in the hierarchy.
  car.set_active(true);
  Car = car.ref();
  ChooseCar = false;
  ConstructionModeInitialize();
}

void CarConstructorCore::open_shop() {
  Shop = true;
  // The garage view stops responding while the shop is open, and close_shop turns it on again.
  if (CameraController) CameraController->set_enabled(false);
  if (PreviewCamera) PreviewCamera->game_object().set_active(true);
}

void CarConstructorCore::close_shop() {
  Shop = false;
  if (CameraController) CameraController->set_enabled(true);
  if (PreviewCamera) PreviewCamera->game_object().set_active(false);
  if (PreviewPart) world().destroy(*PreviewPart);
  // With the handle emptied, a second close or the next preview does not destroy the same object
  // again.
  PreviewPart.reset();
}

void CarConstructorCore::back_to_garage() { gameMode = GameMode::Garage; }

// The pointer image is drawn by this component; without it the system pointer shows again.
void CarConstructorCore::on_disabled() { world().app().cursor_visible = true; }

// ---- buying and the preview ------------------------------------------------------------

void CarConstructorCore::BuyPart(CarPart& part) {
  if (Money < part.Price) {
    ShowTip(tips::not_enough_money());
    play_error();
    return;
  }
  // Sub-parts are not sold with it; the copy is built without them rather than built and
  // then destroyed, so nothing of them runs.
  eng::GameObject& copy = clone_part_object(part.game_object(), {.without_sub_parts = true, .inactive = true});
  // The preview carries the preview layer on every object; a bought part is seen again.
  copy.set_layer_recursive(kClickable);
  CarPart* bought = copy.get_component<CarPart>();
  InactiveCarParts.push_back(bought->ref<CarPart>());
  if (GarageGO) copy.transform().set_parent(&GarageGO->transform());
  else world().log().error(logcat::game, "Garage container of car construction core is not assigned!");
  copy.set_active(false);
  Money -= part.Price;
  play(Buy, "Buy sound of car construction core is not assigned!");
  ShowTip(tips::added_to_garage(bought->showedname));
}

void CarConstructorCore::MakePreviewPart() {
  if (PartIndex < 0 || static_cast<std::size_t>(PartIndex) >= PartsInShop.size() ||
      !PartsInShop[static_cast<std::size_t>(PartIndex)]) {
    world().log().warning(logcat::game,
                          "MakePreviewPart: no shop template at index " + std::to_string(PartIndex) + ".");
    return;
  }
  CarPart& tmpl = *PartsInShop[static_cast<std::size_t>(PartIndex)];
  if (PreviewPart) world().destroy(*PreviewPart);
  eng::GameObject& copy = clone_part_object(tmpl.game_object());
  PreviewPart = copy.ref();
  // The sub-parts were switched off with the rest of the shop at start; the preview
  // shows the template whole.
  for (CarPart* sub : copy.get_components_in_children<CarPart>(true)) sub->game_object().set_active(true);
  copy.set_active(true);
  AddMC(copy);
  if (!PreviewPartDummy) {
    world().log().error(logcat::game, "Preview part dummy of car construction core is not assigned!");
    copy.set_layer_recursive(kPreview);
    return;
  }
  eng::Transform& pivot = PreviewPartDummy->transform();
  pivot.set_position(PreviewPartDummyDefPos);
  copy.transform().set_position_and_rotation(pivot.position(), tmpl.defWorldRot);
  // Turn about the part's own centre: the pivot goes there first, then carries the part.
  if (auto* mc = copy.get_component<eng::MeshCollider>(); mc && mc->enabled()) {
    eng::BoundingBox b = mc->bounds();
    pivot.set_position(b.center);
    frame_preview(b.center, glm::length(b.extents));
  }
  copy.transform().set_parent(&pivot);
  // Sub-parts too: the preview camera shows only this layer.
  copy.set_layer_recursive(kPreview);
  // The shop screen calls this from its interface pass; the description shows in it.
  if (auto* gui = world().system<eng::gui::GuiSystem>()) {
    auto W = static_cast<float>(world().app().screen_width);
    auto H = static_cast<float>(world().app().screen_height);
    gui->gui().label(eng::Rect(0.4f * W, 0.6f * H, 0.6f * W, 0.4f * H), tmpl.Description);
  }
}

void CarConstructorCore::frame_preview(const eng::Vec3& centre, float radius) {
  if (!PreviewCamera || !preview_camera_home_set_) return;
  // One camera for a hood ornament and a body shell: at the scene's distance the shell
  // filled the screen and ran off it. The part's bounding sphere takes about 60 % of the
  // view's half height (all of it inside the view), never nearer than a little way past
  // the near plane.
  eng::Vec3 back = preview_camera_home_ - PreviewPartDummyDefPos;
  float home = glm::length(back);
  if (home < 1e-4f) return;
  const float half_fov = glm::radians(PreviewCamera->field_of_view * 0.5f);
  const float fit = radius / (0.6f * std::tan(half_fov));
  const float distance = std::max(fit, PreviewCamera->near_clip_plane + radius + 0.2f);
  PreviewCamera->transform().set_position(centre + back / home * distance);
}

// ---- camera switches -------------------------------------------------------------------

void CarConstructorCore::ChangeCamera(int camType) {
  auto type = static_cast<CamType>(camType);
  if (CameraController) CameraController->camtype = type;
  else world().log().error(logcat::game, "Camera controller is not assigned to main camera!");
  auto set_layer = [](const ObjectRef& root, int layer) {
    if (!root) return;
    for (CarPart* p : root->get_components_in_children<CarPart>(false)) p->game_object().set_layer(layer);
  };
  switch (type) {
    case CamType::WheelFLCam:
    case CamType::WheelFRCam:
    case CamType::WheelRLCam:
    case CamType::WheelRRCam:
      set_layer(Body, kUnclickable);
      set_layer(Engine, kUnclickable);
      break;
    case CamType::EngineCam:
      set_layer(Body, kUnclickable);
      set_layer(Suspension, kUnclickable);
      break;
    case CamType::BodyCam:
      if (BodyShow) set_layer(Body, kClickable);
      if (SuspensionShow) set_layer(Suspension, kClickable);
      if (EngineShow) set_layer(Engine, kClickable);
      break;
    default: break;
  }
}

void CarConstructorCore::CloseOpenedParts() {
  // Besides closing parts, this rebuilds carparts from the active ones, so after either mode entry
  // the list holds no inactive part.
  auto parts = active_car_parts();
  carparts.clear();
  for (CarPart* p : parts) {
    carparts.push_back(p->ref<CarPart>());
    if (!p->IsOpen) continue;
    // Snaps shut at once. Parts not marked open are skipped above, so their present pose is kept.
    p->transform().set_local_euler_angles(p->defRot);
    p->IsOpen = false;
  }
  // Cleared even when no part was open, so no part is left marked as turning when a mode begins.
  RotatePart = false;
}

}  // namespace hw::game::workshop
