#pragma once
// CarConstructorCore: the workshop's central component, on the workshop camera's object.
// It owns the selectable cars, the shop of part templates, the garage of bought and
// unmounted parts, the workshop money, and the two modes: Garage (the car held on the
// garage point and built) and Driving (the car on the race track, driven by its
// controller).
//
// Section index (the .cpp files follow it):
//   mount_rules.cpp   mounting, unmounting, the three checks, mass, the doubled-parts
//                     pass, placement, click colliders, tips
//   garage_mode.cpp   start, frame loop, construction and race start, car choice,
//                     buying, shop preview, camera switches
//   garage_gui.cpp    the four immediate-mode screens (car choice, garage, shop, driving
//                     overlay) and the tip box, drawn in every interface pass
//   garage_interaction.cpp   pointer selection and clicks, highlight, pointer image,
//                     opening and closing, painting, group visibility
//
// Car parts are held by weak handles everywhere (lists, slots, scratch): a part destroyed
// in the middle of a sequence reads as absent instead of dangling. Slot flags say "a part
// of that kind (and corner) is mounted"; kind 0 (Other) never sets or tests one.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/gui/gui_style.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "game/workshop/car_part.hpp"
#include "game/workshop/car_records.hpp"
#include "game/workshop/sound_source.hpp"
#include "game/workshop/tips.hpp"

namespace hw::engine {
class Camera;
class Rigidbody;
class MethodTable;
}  // namespace hw::engine

namespace hw::game::workshop {

class ParametersKeeper;
class AnimatedCarParts;
class CamControl;

using PartRef = eng::Ref<CarPart>;

class CarConstructorCore : public eng::Component {
 public:
  enum class GameMode { Garage = 0, Driving = 1 };

  CarConstructorCore();
  static void declare_methods(eng::MethodTable& t);

  // ---- fields, in the design's declaration order ----
  ObjectRef Car;
  ObjectRef ShopGO;
  ObjectRef GarageGO;
  ObjectRef CarsContainer;
  ObjectRef GaragePoint, RaceTrackPoint;  // transforms
  ObjectRef PreviewPartDummy;             // a transform
  eng::Ref<eng::Camera> PreviewCamera;
  eng::Ref<ParametersKeeper> ParamsKeeper;
  eng::Ref<AnimatedCarParts> AnimCarParts;
  eng::RaycastHit hit;
  eng::Vec2 scrollPosition{0, 0};
  eng::Ref<CamControl> CameraController;
  GameMode gameMode = GameMode::Garage;
  eng::Ref<eng::Rigidbody> car_rigidbody;
  std::vector<PartRef> carparts;
  std::vector<PartRef> PartsInShop;
  std::vector<PartRef> InactiveCarParts;
  std::vector<PartRef> EngineBlocks;
  eng::Vec3 RotationVector{0, 0, 0};
  eng::Vec3 PreviewPartDummyDefPos{0, 0, 0};
  std::vector<std::string> PartGroupNames;
  std::string PartTypeToBeMounted;
  std::string EngineSelected;
  std::string TextToShow;
  float timeGone = 0, timeToShow = 0;
  float Timer = 0;
  int Money = 0;
  int PartGroupIndex = 0;
  int car_mass = 0;
  int ClickAction = 0;  // 0 mount, 1 tune, 2 paint
  int FontSize = 0, boxwidth = 0;
  int ColorSelected = 0;
  int PartIndex = 0;
  bool RaceModeInitialized = false, ConstructionModeInitialized = false;
  bool BodyShow = false, SuspensionShow = false, EngineShow = false;
  bool ShowTipText = false;
  bool isEngineOk = false, isSuspensionOk = false, isBodyOk = false;
  bool RotatePart = false;
  bool Shop = false;
  bool AreNecessaryVarsAssigned = false;
  bool ChooseCar = false;
  ObjectRef objectHit;
  ObjectRef PartToRotate;
  ObjectRef PreviewPart;
  ObjectRef RootGO, Body, Suspension, Engine, Parent;
  std::vector<bool> bodyparttypeindex;                 // by BodyPartType
  std::vector<std::vector<bool>> suspensiontypeindex;  // by SuspensionPartType, then Location
  std::vector<bool> engineparttypeindex;               // by EnginePartType
  SoundRef unMountSound, MountSound, ErrorSound, DoorCloseSound, DoorOpenSound, SkidSound, Buy, Spray;
  // Interface icons and pointer images, by texture name.
  std::string BodyIcon, SuspIcon, EngineIcon, MountIcon, TuneIcon, PaintIcon;
  std::string MountCursor, TuneCursor, PaintCursor;
  std::vector<eng::Vec4> BodyColors;
  std::vector<std::string> BodyColorsIcons;
  // The paintable materials, recognised by name.
  std::string CarPaintMaterial, RimPaintMaterial;
  // Styles of the screens: the first three are scene styles of the shop; the last three
  // are taken from the interface skin at the start of every pass.
  eng::gui::GuiStyle BoxStyleForParts, LabelStyleForDescription, BoxStyleForBackground;
  eng::gui::GuiStyle CustomButton, CustomBoxStyle1, CustomLabelStyle;

  // ---- mount and unmount rules ----
  void MountPart(CarPart& part, bool withSound, int listIndex);
  void UnMountPart(CarPart& part, bool withSound, bool changePartTypeIndex);
  void checkEngine();
  void checkSuspension();
  void checkBody();
  void RecalculateMass();
  void CheckSameTypePart();
  void PutPartsAtTheirPlaces();
  void MoveInactivePartsToGarage();
  void AddMC(eng::GameObject& object);
  void RemoveMC(eng::GameObject& object);
  CarPart* GetCarPart(eng::GameObject& object) const;
  void ShowTip(std::string text, int seconds, int fontSize, int boxWidth);
  void ShowTip(const Tip& tip) { ShowTip(tip.text, tip.seconds, tip.font_size, tip.box_width); }

  // ---- garage mode ----
  void CheckMainVariables();
  void DeactiveateCars();
  void ConstructionModeInitialize();
  void RaceModeInitialize();
  void CreateList();
  void BuyPart(CarPart& part);
  void MakePreviewPart();
  void ChangeRaceCamera();
  // Car choice: one button per car under CarsContainer.
  void choose_car(eng::GameObject& car);
  // The "SHOP", "GARAGE" and "Back to garage" buttons.
  void open_shop();
  void close_shop();
  void back_to_garage();
  // Camera switches of the pointer interaction, used by the mode entries.
  void ChangeCamera(int camType);
  void CloseOpenedParts();

  // ---- pointer interaction ----
  void RayCasting();
  void Hightlight(eng::GameObject& object);
  void UnHightlight(eng::GameObject& object);
  // Pointer image by texture name, hot spot at its top-left; empty restores the system's.
  void SetCursor(const std::string& image);
  const std::string& cursor() const { return cursor_; }
  void OpenClosePart(eng::GameObject& object);
  void OpenCloseParts();
  void PaintPart(eng::GameObject& object);
  void HideShowRoots();
  // A livery button: its texture on every car paint surface of the car.
  void ApplyVinyl(const std::string& texture);

  // ---- reading the slot flags (the garage list colours its rows by them) ----
  bool body_flag(CarPart::BodyPartType k) const;
  bool suspension_flag(CarPart::SuspensionPartType k, CarPart::Location loc) const;
  bool engine_flag(CarPart::EnginePartType k) const;

  // The car's parts under its group roots: all of them, or those active in the hierarchy.
  std::vector<CarPart*> all_car_parts() const;
  std::vector<CarPart*> active_car_parts() const;

 protected:
  void on_first_active() override;
  void update() override;
  void on_gui() override;
  void on_disabled() override;

 private:
  // Plays a sound, or logs the warning naming the unset source.
  void play(const SoundRef& sound, std::string_view missing_warning);
  void play_error();
  ObjectRef group_root(CarPart::PartType t) const;
  void create_flag_tables();
  void set_flag(const CarPart& p, bool on);
  bool flag_of(const CarPart& p) const;
  void set_brake_torque_all(float torque);
  void place_car_at(const ObjectRef& point, bool garage);
  // The screens of the interface pass.
  void car_choice_screen(float W, float H);
  void shop_screen(float W, float H);
  void garage_screen(float W, float H);
  void driving_overlay(float W, float H);
  bool list_row_refused(const CarPart& part) const;

  // Sets the preview camera back along its line to the part far enough to show all of it.
  void frame_preview(const eng::Vec3& centre, float radius);

  std::string cursor_;
  // Where the scene put the preview camera: the line it looks along at the pivot.
  eng::Vec3 preview_camera_home_{0, 0, 0};
  bool preview_camera_home_set_ = false;
};

}  // namespace hw::game::workshop
