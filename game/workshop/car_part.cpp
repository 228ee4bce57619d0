#include "game/workshop/car_part.hpp"

#include <array>

#include "engine/core/game_object.hpp"

namespace hw::game::workshop {

namespace {

// One table per enumeration, indexed by value; kept next to each other so a new member
// is added in one place.
constexpr std::array<std::string_view, 3> kPartTypeNames{"BodyPart", "EnginePart", "SuspensionPart"};
constexpr std::array<std::string_view, 18> kBodyNames{
    "Other",         "Hood",           "TrunkDoor",      "BumperFront",     "BumperRear", "Grill",
    "HeadlightLeft", "HeadlightRight", "BrakelightLeft", "BrakelightRight", "MirrorLeft", "MirrorRight",
    "SteeringWheel", "DriverSeat",     "Muffler",        "CarBody",         "RoofRack",   "NumberOfBodyPartTypes"};
constexpr std::array<std::string_view, 10> kSuspensionNames{
    "Other", "BrakeDisk", "Wider",    "Absorber", "Wheel",
    "Hub",   "Arm",       "BeamAxle", "Caliper",  "NumberOfSuspensionPartTypes"};
constexpr std::array<std::string_view, 20> kEngineNames{"Other",
                                                        "EngineBlock",
                                                        "CylinderHead",
                                                        "CylinderHeadCover",
                                                        "Camshaft",
                                                        "AirFilter",
                                                        "Pistons",
                                                        "Crankshaft",
                                                        "Carburetor",
                                                        "IntakeManifold",
                                                        "TimingBelt",
                                                        "IgnitionSystem",
                                                        "CamshaftBearingBridge",
                                                        "OilPan",
                                                        "GearBox",
                                                        "Compressor",
                                                        "DriveshaftL",
                                                        "DriveshaftR",
                                                        "DriveshaftRWD",
                                                        "NumberOfEnginePartTypes"};
constexpr std::array<std::string_view, 4> kLocationNames{"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
constexpr std::array<std::string_view, 2> kOpenNames{"Positive", "Negative"};
constexpr std::array<std::string_view, 3> kDriveNames{"FWD", "RWD", "AWD"};
constexpr std::array<std::string_view, 3> kAxisNames{"X", "Y", "Z"};

template <std::size_t N>
std::string_view lookup(const std::array<std::string_view, N>& names, int v) {
  return v >= 0 && static_cast<std::size_t>(v) < N ? names[static_cast<std::size_t>(v)] : std::string_view{};
}

// Searches only the first usable entries, which is how the counts are refused. With kBodyNames 17
// of 18 strings are compared: "RoofRack" gives 16, while "NumberOfBodyPartTypes" is never reached.
// The match is exact, case included.
template <class E, std::size_t N>
std::optional<E> parse(const std::array<std::string_view, N>& names, std::string_view s, std::size_t usable) {
  for (std::size_t i = 0; i < usable; ++i)
    if (names[i] == s) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

std::string_view name_of(CarPart::PartType v) { return lookup(kPartTypeNames, static_cast<int>(v)); }
std::string_view name_of(CarPart::BodyPartType v) { return lookup(kBodyNames, static_cast<int>(v)); }
std::string_view name_of(CarPart::SuspensionPartType v) { return lookup(kSuspensionNames, static_cast<int>(v)); }
std::string_view name_of(CarPart::EnginePartType v) { return lookup(kEngineNames, static_cast<int>(v)); }
std::string_view name_of(CarPart::Location v) { return lookup(kLocationNames, static_cast<int>(v)); }
std::string_view name_of(CarPart::OpenDirection v) { return lookup(kOpenNames, static_cast<int>(v)); }
std::string_view name_of(CarPart::Drive v) { return lookup(kDriveNames, static_cast<int>(v)); }
std::string_view name_of(CarPart::RotationAxis v) { return lookup(kAxisNames, static_cast<int>(v)); }

// The header only declares the template, so each enumeration that is parsed needs its own
// specialisation here. Tables without a count entry are searched whole.
template <>
std::optional<CarPart::PartType> enum_from_name(std::string_view s) {
  return parse<CarPart::PartType>(kPartTypeNames, s, kPartTypeNames.size());
}
template <>
std::optional<CarPart::BodyPartType> enum_from_name(std::string_view s) {
  return parse<CarPart::BodyPartType>(kBodyNames, s, kBodyNames.size() - 1);
}
template <>
std::optional<CarPart::SuspensionPartType> enum_from_name(std::string_view s) {
  return parse<CarPart::SuspensionPartType>(kSuspensionNames, s, kSuspensionNames.size() - 1);
}
template <>
std::optional<CarPart::EnginePartType> enum_from_name(std::string_view s) {
  return parse<CarPart::EnginePartType>(kEngineNames, s, kEngineNames.size() - 1);
}
template <>
std::optional<CarPart::Location> enum_from_name(std::string_view s) {
  return parse<CarPart::Location>(kLocationNames, s, kLocationNames.size());
}
template <>
std::optional<CarPart::OpenDirection> enum_from_name(std::string_view s) {
  return parse<CarPart::OpenDirection>(kOpenNames, s, kOpenNames.size());
}
template <>
std::optional<CarPart::Drive> enum_from_name(std::string_view s) {
  return parse<CarPart::Drive>(kDriveNames, s, kDriveNames.size());
}
template <>
std::optional<CarPart::RotationAxis> enum_from_name(std::string_view s) {
  return parse<CarPart::RotationAxis>(kAxisNames, s, kAxisNames.size());
}

// The list is kept by hand: a field added to CarPart but not here leaves copies with its default
// value. The object's transform is not touched.
void CarPart::copy_fields_from(const CarPart& o) {
  SpringHeight = o.SpringHeight;
  AbsorberDamping = o.AbsorberDamping;
  SpringRate = o.SpringRate;
  BrakingEfficiency = o.BrakingEfficiency;
  mass = o.mass;
  AddingPower = o.AddingPower;
  WiderOffset = o.WiderOffset;
  Price = o.Price;
  unMountable = o.unMountable;
  havingmass = o.havingmass;
  openable = o.openable;
  paintable = o.paintable;
  spinning = o.spinning;
  AddPower = o.AddPower;
  IsOpen = o.IsOpen;
  Dependent = o.Dependent;
  DependsOnAll = o.DependsOnAll;
  // Copies the handles, so both parts name the same objects.
  DependsOn = o.DependsOn;
  GearRatios = o.GearRatios;
  TopGear = o.TopGear;
  WheelColliderOffset = o.WheelColliderOffset;
  defRot = o.defRot;
  RelativePosition = o.RelativePosition;
  DefLocalPos = o.DefLocalPos;
  Description = o.Description;
  showedname = o.showedname;
  EngineType = o.EngineType;
  SuspensionType = o.SuspensionType;
  BodyType = o.BodyType;
  defWorldRot = o.defWorldRot;
  parttype = o.parttype;
  bodyparttype = o.bodyparttype;
  suspensionparttype = o.suspensionparttype;
  engineparttype = o.engineparttype;
  location = o.location;
  opendirection = o.opendirection;
  DriveType = o.DriveType;
  rotationAxis = o.rotationAxis;
  EngineSound = o.EngineSound;
}

// The angles and position are relative to the parent, while defWorldRot is in world space.
// CloseOpenedParts writes defRot back as the closed pose, so a capture taken while a part stands
// open would make the open angle its closed one.
void CarPart::capture_default_pose() {
  defRot = transform().local_euler_angles();
  defWorldRot = transform().rotation();
  DefLocalPos = transform().local_position();
}

// Reads only the field that belongs to parttype. Numbers repeat between groups (4 is BumperRear,
// Camshaft or Wheel), so a result means something only together with parttype.
int CarPart::kind_index() const {
  switch (parttype) {
    case PartType::BodyPart: return static_cast<int>(bodyparttype);
    case PartType::EnginePart: return static_cast<int>(engineparttype);
    case PartType::SuspensionPart: return static_cast<int>(suspensionparttype);
  }
  return 0;
}

eng::Vec3 axis_vector(CarPart::RotationAxis a) {
  switch (a) {
    case CarPart::RotationAxis::X: return {1, 0, 0};
    case CarPart::RotationAxis::Y: return {0, 1, 0};
    case CarPart::RotationAxis::Z: return {0, 0, 1};
  }
  // A value outside the enumeration falls back to X, as it does in axis_component, so the two
  // agree on the axis.
  return {1, 0, 0};
}

float axis_component(const eng::Vec3& v, CarPart::RotationAxis a) {
  switch (a) {
    case CarPart::RotationAxis::X: return v.x;
    case CarPart::RotationAxis::Y: return v.y;
    case CarPart::RotationAxis::Z: return v.z;
  }
  return v.x;
}

}  // namespace hw::game::workshop
