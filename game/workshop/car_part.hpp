#pragma once
// CarPart: what one mountable piece of a car is, where it may go and what it adds.
//
// A part is mounted when its object is active and lies under one of the car's group roots
// ("Body", "Suspension", "Engine"); it is in the garage when it is inactive and lies under
// the garage container. The enumeration member names are shown to the player inside
// tips ("FrontLeft Absorber is already mounted on car!"), so name_of() spells them exactly
// as declared and the numbering is part of the data format.
//
// The constructor sets nothing beyond zero, false and empty: every value comes from the
// part's data, except the run-time pose captures (defRot, DefLocalPos, defWorldRot) taken
// once when the garage starts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/workshop/sound_source.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game::workshop {

namespace eng = ::hw::engine;

class CarPart : public eng::Component {
 public:
  enum class PartType { BodyPart = 0, EnginePart = 1, SuspensionPart = 2 };
  enum class BodyPartType {
    Other = 0,
    Hood = 1,
    TrunkDoor = 2,
    BumperFront = 3,
    BumperRear = 4,
    Grill = 5,
    HeadlightLeft = 6,
    HeadlightRight = 7,
    BrakelightLeft = 8,
    BrakelightRight = 9,
    MirrorLeft = 10,
    MirrorRight = 11,
    SteeringWheel = 12,
    DriverSeat = 13,
    Muffler = 14,
    CarBody = 15,
    RoofRack = 16,
    NumberOfBodyPartTypes = 17
  };
  enum class SuspensionPartType {
    Other = 0,
    BrakeDisk = 1,
    Wider = 2,
    Absorber = 3,
    Wheel = 4,
    Hub = 5,
    Arm = 6,
    BeamAxle = 7,
    Caliper = 8,
    NumberOfSuspensionPartTypes = 9
  };
  enum class EnginePartType {
    Other = 0,
    EngineBlock = 1,
    CylinderHead = 2,
    CylinderHeadCover = 3,
    Camshaft = 4,
    AirFilter = 5,
    Pistons = 6,
    Crankshaft = 7,
    Carburetor = 8,
    IntakeManifold = 9,
    TimingBelt = 10,
    IgnitionSystem = 11,
    CamshaftBearingBridge = 12,
    OilPan = 13,
    GearBox = 14,
    Compressor = 15,
    DriveshaftL = 16,
    DriveshaftR = 17,
    DriveshaftRWD = 18,
    NumberOfEnginePartTypes = 19
  };
  // Same numbers as aWheel::WheelLocation: FrontLeft is FL and so on.
  enum class Location { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };
  enum class OpenDirection { Positive = 0, Negative = 1 };
  enum class Drive { FWD = 0, RWD = 1, AWD = 2 };
  enum class RotationAxis { X = 0, Y = 1, Z = 2 };

  static constexpr int kBodyKinds = static_cast<int>(BodyPartType::NumberOfBodyPartTypes);
  static constexpr int kSuspensionKinds = static_cast<int>(SuspensionPartType::NumberOfSuspensionPartTypes);
  static constexpr int kEngineKinds = static_cast<int>(EnginePartType::NumberOfEnginePartTypes);
  static constexpr int kLocations = 4;

  // Fields in the design's declaration order. Lengths are hundredths of a distance unit
  // where noted (SpringHeight, WiderOffset).
  int SpringHeight = 0;
  int AbsorberDamping = 0;
  int SpringRate = 0;
  int BrakingEfficiency = 0;
  int mass = 0;
  int AddingPower = 0;
  int WiderOffset = 0;
  int Price = 0;
  bool unMountable = false;
  bool havingmass = false;
  bool openable = false;
  bool paintable = false;
  bool spinning = false;
  bool AddPower = false;
  bool IsOpen = false;
  bool Dependent = false;
  bool DependsOnAll = false;
  // Matched by showedname, never by identity: these are usually shop templates.
  std::vector<eng::Ref<eng::GameObject>> DependsOn;
  std::vector<float> GearRatios;
  float TopGear = 0;
  float WheelColliderOffset = 0;
  eng::Vec3 defRot{0, 0, 0};
  eng::Vec3 RelativePosition{0, 0, 0};
  eng::Vec3 DefLocalPos{0, 0, 0};
  std::string Description;
  std::string showedname;
  std::string EngineType;
  std::string SuspensionType;
  std::string BodyType;
  eng::Quat defWorldRot{1, 0, 0, 0};
  PartType parttype = PartType::BodyPart;
  BodyPartType bodyparttype = BodyPartType::Other;
  SuspensionPartType suspensionparttype = SuspensionPartType::Other;
  EnginePartType engineparttype = EnginePartType::Other;
  Location location = Location::FrontLeft;
  OpenDirection opendirection = OpenDirection::Positive;
  Drive DriveType = Drive::FWD;
  RotationAxis rotationAxis = RotationAxis::X;
  SoundRef EngineSound;

  // Copies every field (the captured poses included) from another part: what a bought
  // or previewed copy of a template carries.
  void copy_fields_from(const CarPart& other);
  // Captures defRot, defWorldRot and DefLocalPos from the object's present pose.
  void capture_default_pose();
  // The kind within the part's own group, as a number (0 = Other).
  int kind_index() const;
};

// Member names exactly as declared.
std::string_view name_of(CarPart::PartType v);
std::string_view name_of(CarPart::BodyPartType v);
std::string_view name_of(CarPart::SuspensionPartType v);
std::string_view name_of(CarPart::EnginePartType v);
std::string_view name_of(CarPart::Location v);
std::string_view name_of(CarPart::OpenDirection v);
std::string_view name_of(CarPart::Drive v);
std::string_view name_of(CarPart::RotationAxis v);

// Parsing from data by member name; empty for an unknown name. Counts (NumberOf...) are
// not kinds and are refused.
template <class E>
std::optional<E> enum_from_name(std::string_view name);

// The unit vector of an axis.
eng::Vec3 axis_vector(CarPart::RotationAxis a);
float axis_component(const eng::Vec3& v, CarPart::RotationAxis a);

}  // namespace hw::game::workshop
