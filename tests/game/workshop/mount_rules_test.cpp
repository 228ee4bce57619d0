#include <gtest/gtest.h>

#include "garage_fixture.hpp"

namespace hw::game::workshop::testing {
namespace {

using MountRules = Garage;

TEST_F(MountRules, DoubledAbsorberIsRefusedWithItsCornerAndKind) {
  CarPart& hub = on_car(susp("Hub FL", SK::Hub));
  on_car(susp("Absorber FL", SK::Absorber), &hub);
  // The spare has a different name from the mounted absorber, so only its kind and corner can get
  // it refused.
  CarPart& spare = in_garage(susp("Sport absorber FL", SK::Absorber));
  start();
  int errors = plays(error_sound);

  mount(spare);

  EXPECT_EQ(core->TextToShow, "FrontLeft Absorber is already mounted on car!");
  EXPECT_EQ(core->FontSize, 24);
  // "FrontLeft" has 9 letters and "Absorber" 8, so the width is 12 * 17 + 348 = 552.
  EXPECT_EQ(core->boxwidth, 12 * (9 + 8) + 348);
  EXPECT_EQ(core->timeToShow, 3.0f);
  EXPECT_GT(plays(error_sound), errors);
  EXPECT_FALSE(mounted(spare));
  EXPECT_TRUE(in_list(spare));
  // Another corner is free.
  CarPart& rear = in_garage(susp("Absorber RL", SK::Absorber, Loc::RearLeft));
  mount(rear);
  EXPECT_TRUE(mounted(rear));
}

// Dependencies: any-of and all-of lists, matched by showedname against the part's own
// group on the car.
TEST_F(MountRules, DependencyListsNameWhatIsMissing) {
  struct Case {
    const char* name;
    bool all;
    std::vector<std::string> deps;
    std::vector<std::string> on_car;
    const char* tip;  // nullptr: mounts
  };
  // An all-of list names just the parts that are missing, joined by commas; an any-of list names
  // its choices joined by "or". The empty lists differ: all-of with nothing to ask for is met and
  // the part mounts, while any-of finds no match and refuses, with two spaces in the tip where the
  // names would stand.
  const Case cases[] = {
      {"all of, only B", true, {"A", "B", "C"}, {"B"}, "Mount A, C first!"},
      {"all of, only A missing", true, {"A", "B", "C"}, {"B", "C"}, "Mount A first!"},
      {"any of, none", false, {"A", "B"}, {}, "Mount A or B first!"},
      {"any of, empty list", false, {}, {"A"}, "Mount  first!"},
      {"all of, empty list", true, {}, {}, nullptr},
      {"all of, all there", true, {"A", "B"}, {"A", "B"}, nullptr},
  };
  // Each letter gets a body kind of its own, so A, B and C can be on the car together without one
  // counting as a double of another.
  const BK kinds[] = {BK::Hood, BK::TrunkDoor, BK::Grill};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GarageWorld g;
    std::map<std::string, CarPart*> templates;
    for (int i = 0; i < 3; ++i) {
      std::string n(1, static_cast<char>('A' + i));
      templates[n] = &g.template_(body(n, kinds[i]));
    }
    for (auto& n : c.on_car) g.on_car(body(n, kinds[n[0] - 'A']));
    CarPart& p = g.in_garage(body("Spoiler", BK::Other));
    p.Dependent = true;
    p.DependsOnAll = c.all;
    // The list points at the shop templates, not at the parts on the car. The two are matched by
    // showedname, which is why both are made from the same letter.
    for (auto& d : c.deps) p.DependsOn.push_back(templates[d]->game_object().ref());
    g.start();
    // Emptied so that a text left by the start cannot pass for the answer to this mount.
    g.core->TextToShow.clear();

    g.mount(p);

    if (c.tip) {
      EXPECT_EQ(g.core->TextToShow, c.tip);
      // The 13 characters taken off are the fixed words around the names, "Mount " and " first!".
      // For "Mount A, C first!" that leaves 17 - 13 = 4, so the width is 12 * 4 + 156 = 204; for
      // the empty list it is 156.
      EXPECT_EQ(g.core->boxwidth, 12 * (static_cast<int>(std::string(c.tip).size()) - 13) + 156);
      EXPECT_FALSE(g.mounted(p));
      EXPECT_TRUE(g.in_list(p));
    } else {
      EXPECT_TRUE(g.mounted(p));
      EXPECT_FALSE(g.in_list(p));
    }
  }
}

TEST_F(MountRules, AnyOfDependencyPlacesABodyPartUnderTheMountedOne) {
  CarPart& a = template_(body("A", BK::Hood));
  CarPart& b = template_(body("B", BK::TrunkDoor));
  // Only B is on the car, so the choice of parent cannot fall on the first entry of the list.
  CarPart& mounted_b = on_car(body("B", BK::TrunkDoor));
  CarPart& spoiler = in_garage(body("Spoiler", BK::Other));
  spoiler.Dependent = true;
  spoiler.DependsOn = {a.game_object().ref(), b.game_object().ref()};
  spoiler.transform().set_local_position({0, 0.3f, 0});
  start();

  mount(spoiler);

  ASSERT_TRUE(mounted(spoiler));
  // The parent is the mounted B and not the template the list refers to. The spoiler's default
  // pose is then taken relative to B.
  EXPECT_EQ(spoiler.transform().parent(), &mounted_b.transform());
  EXPECT_EQ(spoiler.transform().local_position(), spoiler.DefLocalPos);
}

TEST_F(MountRules, DependencyMountedInAnotherGroupNeverCounts) {
  CarPart& block = on_car(eng_part("Block I4", EK::EngineBlock));
  // The intake is on the car, but in the engine group. The filter cover is a body part, so only
  // the body group is searched and the dependency stays unmet.
  on_car(eng_part("Intake I4", EK::IntakeManifold), &block);
  CarPart& intake_template = template_(eng_part("Intake I4", EK::IntakeManifold));
  CarPart& filter_cover = in_garage(body("Filter cover", BK::Other));
  filter_cover.Dependent = true;
  filter_cover.DependsOn = {intake_template.game_object().ref()};
  start();

  mount(filter_cover);

  EXPECT_EQ(core->TextToShow, "Mount Intake I4 first!");
  EXPECT_FALSE(mounted(filter_cover));
}

TEST_F(MountRules, EnginePartOfAnotherFamilyDoesNotFit) {
  on_car(eng_part("Block I4", EK::EngineBlock, "I4"));
  // The family strings differ, "V6" against the block's "I4"; the camshaft slot itself is free, so
  // only the family can refuse the part.
  CarPart& cam = in_garage(eng_part("Camshaft V6", EK::Camshaft, "V6"));
  start();

  mount(cam);

  EXPECT_EQ(core->TextToShow, "This part doesn't fit this engine!");
  EXPECT_EQ(core->FontSize, 14);
  EXPECT_EQ(core->boxwidth, 250);
  EXPECT_FALSE(mounted(cam));
  EXPECT_TRUE(in_list(cam));
  EXPECT_FALSE(core->engine_flag(EK::Camshaft));
}

TEST_F(MountRules, EnginePartSitsOnTheBlockAtItsDefaultPose) {
  CarPart& block = on_car(eng_part("Block I4", EK::EngineBlock));
  CarPart& cam = in_garage(eng_part("Camshaft I4", EK::Camshaft));
  cam.DefLocalPos = {0, 0.3f, 0.05f};
  cam.AddPower = true;
  // No other part in this test sets AddPower, so MotorPower has to come out as exactly this 120.
  cam.AddingPower = 120;
  cam.spinning = true;
  start();
  int mounts = plays(mount_sound);

  mount(cam);

  ASSERT_TRUE(mounted(cam));
  EXPECT_EQ(cam.transform().parent(), &block.transform());
  EXPECT_EQ(cam.transform().local_position(), cam.DefLocalPos);
  EXPECT_TRUE(core->engine_flag(EK::Camshaft));
  EXPECT_EQ(keeper->Engine.Camshaft.get(), &cam.game_object());
  EXPECT_EQ(keeper->Engine.MotorPower, 120);
  // A part marked as spinning is handed to the car's AnimatedCarParts when it is mounted, and only
  // once.
  ASSERT_EQ(car->get_component<AnimatedCarParts>()->SpinningParts.size(), 1u);
  EXPECT_EQ(plays(mount_sound), mounts + 1);
  EXPECT_NE(cam.game_object().get_component<eng::MeshCollider>(), nullptr);
}

// An engine part other than a block, offered while no block is mounted, has nothing to
// sit on: it is refused instead of being switched on where it lies in the garage.
TEST_F(MountRules, EnginePartWithoutABlockIsRefused) {
  CarPart& cam = in_garage(eng_part("Camshaft I4", EK::Camshaft));
  start();

  mount(cam);

  // The tip has the form of an unmet dependency, though the camshaft has no DependsOn list; the
  // need for a block comes from its being an engine part.
  EXPECT_EQ(core->TextToShow, "Mount EngineBlock first!");
  EXPECT_FALSE(cam.game_object().active_self());
  EXPECT_TRUE(in_list(cam));
  EXPECT_FALSE(core->engine_flag(EK::Camshaft));
}

// A refused part stays in the garage untouched, also when the same-name test refuses it
// and its slot is free: nothing of it is moved onto the car or flagged.
TEST_F(MountRules, SameNameRefusalLeavesTheCarAndTheFlagsAlone) {
  on_car(body("Roof rack", BK::RoofRack));
  CarPart& twin = in_garage(body("Roof rack", BK::Other));
  // The twin shares its name with the mounted rack but takes the free Muffler kind. The test by
  // kind therefore lets it pass and the test by name has to stop it, before anything is moved or
  // flagged.
  twin.bodyparttype = BK::Muffler;
  start();

  mount(twin);

  EXPECT_EQ(core->TextToShow, "Roof rack is already mounted on car!");
  // "Roof rack" counts 9 characters, so 12 * 9 + 336 = 444.
  EXPECT_EQ(core->boxwidth, 12 * 9 + 336);
  EXPECT_EQ(twin.transform().parent(), &garage->transform());
  EXPECT_FALSE(core->body_flag(BK::Muffler));
  // The next construction start still finds it in the garage.
  core->ConstructionModeInitialize();
  EXPECT_TRUE(in_list(twin));
}

TEST_F(MountRules, BodyKindAlreadyMountedNamesTheKind) {
  on_car(body("Seat", BK::DriverSeat));
  CarPart& seat2 = in_garage(body("Bucket seat", BK::DriverSeat));
  start();
  mount(seat2);
  // The two seats have different names, so the refusal comes from the occupied slot, and the tip
  // gives the kind and not the showedname.
  EXPECT_EQ(core->TextToShow, "DriverSeat is already mounted on car!");
  EXPECT_EQ(core->boxwidth, 12 * 10 + 336);
}

TEST_F(MountRules, EngineKindAlreadyMountedNamesTheKind) {
  CarPart& block = on_car(eng_part("Block I4", EK::EngineBlock));
  on_car(eng_part("Camshaft I4", EK::Camshaft), &block);
  CarPart& cam2 = in_garage(eng_part("Race camshaft I4", EK::Camshaft));
  start();
  mount(cam2);
  EXPECT_EQ(core->TextToShow, "Camshaft is already mounted on car!");
  // "Camshaft" has 8 letters: 12 * 8 + 348 = 444. The engine tip starts from 348, where the body
  // tip above starts from 336.
  EXPECT_EQ(core->boxwidth, 12 * 8 + 348);
  EXPECT_FALSE(mounted(cam2));
}

// The number of wheels is passed to the world's constructor, so a car with three wheels needs a
// fixture class of its own.
class ThreeWheelGarage : public ::testing::Test, public GarageWorld {
 protected:
  ThreeWheelGarage() : GarageWorld(3) {}
};

// A suspension part for a corner the car has no wheel on cannot be placed (it needs that
// wheel's pivots): it is refused.
TEST_F(ThreeWheelGarage, SuspensionPartWithoutAMatchingWheelIsRefused) {
  CarPart& hub = in_garage(susp("Hub RR", SK::Hub, Loc::RearRight));
  start();

  mount(hub);

  EXPECT_EQ(core->TextToShow, "This part doesn't fit this car!");
  EXPECT_FALSE(mounted(hub));
  EXPECT_TRUE(in_list(hub));
  // The tip on screen is general; the log line names the part, the corner and the car.
  EXPECT_TRUE(phone.log().contains("Hub RR needs a RearRight wheel, which car Hatch does not have."));
}

TEST_F(MountRules, HubGoesToItsPivotAndCarriesTheCornerParts) {
  CarPart& hub = in_garage(susp("Hub FL", SK::Hub));
  CarPart& absorber = in_garage(susp("Absorber FL", SK::Absorber));
  absorber.SpringHeight = 25;
  absorber.SpringRate = 30000;
  absorber.AbsorberDamping = 4000;
  absorber.DefLocalPos = {0, 0.25f, 0};
  start();

  // The hub goes first because the absorber is hung under it.
  mount(hub);
  mount(absorber);

  aWheel& fl = keeper->Wheels[0];
  // The hub takes its place from the wheel's HubDummy, while the absorber below keeps its own
  // default pose relative to the hub.
  EXPECT_EQ(hub.transform().position(), fl.HubDummy->transform().position());
  EXPECT_EQ(fl.Hub.get(), &hub.game_object());
  EXPECT_EQ(absorber.transform().parent(), &hub.transform());
  EXPECT_EQ(absorber.transform().local_position(), absorber.DefLocalPos);
  EXPECT_EQ(fl.Absorber.get(), &absorber.game_object());
  // SpringHeight is given in hundredths of the collider's unit: 25 becomes a suspension distance
  // of 0.25. Rate and damping are passed on unchanged.
  EXPECT_FLOAT_EQ(fl.WheelCollider->suspension_distance, 0.25f);
  EXPECT_FLOAT_EQ(fl.WheelCollider->suspension_spring.spring, 30000);
  EXPECT_FLOAT_EQ(fl.WheelCollider->suspension_spring.damper, 4000);
  EXPECT_FLOAT_EQ(fl.WheelCollider->suspension_spring.target_position, 0.5f);
}

TEST_F(MountRules, MassIsTheSumOfTheMountedPartsWithMass) {
  CarPart& seat = on_car(body("Seat", BK::DriverSeat));
  seat.mass = 20;
  seat.havingmass = true;
  CarPart& trim = on_car(body("Trim", BK::Other));
  trim.mass = 5;  // no havingmass: does not count
  CarPart& hood = in_garage(body("Hood", BK::Hood));
  hood.mass = 15;
  hood.havingmass = true;
  start();
  // Only the seat counts so far. The hood still lies in the garage, and the trim's 5 is left out
  // because its havingmass is not set.
  EXPECT_EQ(core->car_mass, 20);

  mount(hood);
  EXPECT_EQ(core->car_mass, 35);
  // The total also has to reach the rigid body, not only the core's own field: 20 + 15 = 35.
  EXPECT_FLOAT_EQ(car->get_component<eng::Rigidbody>()->mass(), 35);

  core->UnMountPart(seat, true, true);
  // Unmounting sums again without the seat, which leaves the hood's 15.
  EXPECT_EQ(core->car_mass, 15);
}

// ---- unmounting ----

TEST_F(MountRules, EngineBlockWithTwoPartsOnItStays) {
  CarPart& block = on_car(eng_part("Block I4", EK::EngineBlock));
  CarPart& cam = on_car(eng_part("Camshaft I4", EK::Camshaft), &block);
  on_car(eng_part("Pistons I4", EK::Pistons), &block);
  start();

  core->UnMountPart(block, true, true);
  EXPECT_EQ(core->TextToShow, "Unmount all engine parts before unmounting engine block!");
  EXPECT_EQ(core->boxwidth, 696);
  EXPECT_TRUE(mounted(block));

  // With one child object left it comes off.
  core->UnMountPart(cam, true, true);
  core->UnMountPart(block, true, true);
  EXPECT_FALSE(mounted(block));
  EXPECT_TRUE(in_list(block));
  EXPECT_EQ(block.transform().parent(), &garage->transform());
  EXPECT_FALSE(core->engine_flag(EK::EngineBlock));
}

TEST_F(MountRules, PartAnotherMountedPartDependsOnStays) {
  CarPart& shell_template = template_(body("Shell", BK::CarBody));
  CarPart& shell = on_car(body("Shell", BK::CarBody));
  CarPart& hood = on_car(body("Hood", BK::Hood));
  hood.Dependent = true;
  // The hood depends on the shop's shell template; the mounted shell is recognised as that part by
  // its name.
  hood.DependsOn = {shell_template.game_object().ref()};
  start();
  int errors = plays(error_sound);

  core->UnMountPart(shell, true, true);

  EXPECT_EQ(core->TextToShow, "Unmount Hood first!");
  // "Hood" has 4 letters, so the width is 12 * 4 + 192 = 240.
  EXPECT_EQ(core->boxwidth, 12 * 4 + 192);
  EXPECT_EQ(plays(error_sound), errors + 1);
  EXPECT_TRUE(mounted(shell));

  // Without sound (the doubled-parts pass) the dependency is not asked.
  core->UnMountPart(shell, false, false);
  EXPECT_FALSE(mounted(shell));
}

TEST_F(MountRules, UnmountedPartGoesToTheGarageWithItsFlagCleared) {
  CarPart& hub = on_car(susp("Hub FR", SK::Hub, Loc::FrontRight));
  start();
  // Asserted first, since the cleared flag checked below would prove nothing if the start had
  // never set it.
  ASSERT_TRUE(core->suspension_flag(SK::Hub, Loc::FrontRight));
  int unmounts = plays(unmount_sound);

  core->UnMountPart(hub, true, true);

  EXPECT_EQ(plays(unmount_sound), unmounts + 1);
  EXPECT_FALSE(hub.game_object().active_self());
  EXPECT_TRUE(in_list(hub));
  EXPECT_FALSE(core->suspension_flag(SK::Hub, Loc::FrontRight));
  // The flag and the keeper's reference are stored apart, and both have to be cleared. Index 1 is
  // the front right wheel; this file uses 0 for the front left and 3 for the rear right.
  EXPECT_FALSE(keeper->Wheels[1].Hub);
  // And it mounts again.
  mount(hub);
  EXPECT_TRUE(mounted(hub));
}

TEST_F(MountRules, MissingSoundsAreLoggedAndTheOperationGoesOn) {
  // The sounds are removed before start(). The three calls below then reach one each: the first
  // seat mounts, the second is refused because the slot is taken, and the first comes off again.
  core->MountSound.reset();
  core->unMountSound.reset();
  core->ErrorSound.reset();
  CarPart& seat = in_garage(body("Seat", BK::DriverSeat));
  CarPart& seat2 = in_garage(body("Seat 2", BK::DriverSeat));
  start();

  mount(seat);
  mount(seat2);
  core->UnMountPart(seat, true, true);

  EXPECT_FALSE(mounted(seat));
  EXPECT_TRUE(phone.log().contains("Mount sound of car construction core is not assigned!"));
  EXPECT_TRUE(phone.log().contains("Error sound of car construction core is not assigned!"));
  EXPECT_TRUE(phone.log().contains("Unmount sound of car construction core is not assigned!"));
}

// ---- checks ----

TEST_F(MountRules, CaliperWithoutDiskAddsItsTorqueOnEveryCheck) {
  CarPart& hub = on_car(susp("Hub FL", SK::Hub));
  CarPart& caliper = in_garage(susp("Caliper FL", SK::Caliper));
  caliper.BrakingEfficiency = 300;
  start();
  float before = keeper->Wheels[0].BrakingEfficiency;

  mount(caliper);
  // Mounting already runs one check, which adds the first 300. The two direct calls add 300 each,
  // so the sum comes to before + 900.
  EXPECT_FLOAT_EQ(keeper->Wheels[0].BrakingEfficiency, before + 300);
  core->checkSuspension();
  core->checkSuspension();
  EXPECT_FLOAT_EQ(keeper->Wheels[0].BrakingEfficiency, before + 900);
  (void)hub;
}

TEST_F(MountRules, BrakeDiskSetsTheWheelsTorque) {
  CarPart& hub = on_car(susp("Hub FL", SK::Hub));
  CarPart& disk = on_car(susp("Disk FL", SK::BrakeDisk), &hub);
  disk.BrakingEfficiency = 1500;
  start();
  core->checkSuspension();
  // With a disk on the hub the value is the disk's own 1500 and not a sum, however often the check
  // has run.
  EXPECT_FLOAT_EQ(keeper->Wheels[0].BrakingEfficiency, 1500);
}

TEST_F(MountRules, EngineCheckNamesTheLastMissingKind) {
  struct Case {
    const char* name;
    std::vector<EK> missing;
    const char* named;
  };
  const Case cases[] = {
      {"all missing",
       {EK::Camshaft, EK::Carburetor, EK::Crankshaft, EK::CylinderHead, EK::CylinderHeadCover, EK::GearBox,
        EK::IntakeManifold, EK::OilPan, EK::Pistons, EK::IgnitionSystem, EK::TimingBelt, EK::CamshaftBearingBridge},
       "CamshaftBearingBridge"},
      {"camshaft and timing belt", {EK::Camshaft, EK::TimingBelt}, "TimingBelt"},
      {"only the gearbox", {EK::GearBox}, "GearBox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GarageWorld g;
    auto parts = g.complete_car();
    for (CarPart* p : parts.block->game_object().get_components_in_children<CarPart>())
      for (EK k : c.missing)
        if (p->engineparttype == k) p->game_object().set_active(false);
    g.start();
    g.core->checkEngine();
    EXPECT_FALSE(g.core->isEngineOk);
    EXPECT_EQ(g.core->PartTypeToBeMounted, c.named);
  }
}

// The block is not itself required, nor are air filter, compressor and drive shafts.
TEST_F(MountRules, EngineIsReadyWithTheTwelveRequiredKinds) {
  complete_car();
  start();
  core->checkEngine();
  EXPECT_TRUE(core->isEngineOk);
}

TEST_F(MountRules, DrivenWheelsFollowTheBlockAndStayDriven) {
  CarPart& fwd = in_garage(eng_part("Block FWD", EK::EngineBlock));
  fwd.DriveType = CarPart::Drive::FWD;
  CarPart& rwd = in_garage(eng_part("Block RWD", EK::EngineBlock));
  rwd.DriveType = CarPart::Drive::RWD;
  start();
  // Reads the motor flags afresh at each call, in wheel order, front pair first.
  auto driven = [&] {
    std::vector<bool> out;
    for (auto& wh : keeper->Wheels) out.push_back(wh.motor);
    return out;
  };

  mount(fwd);
  EXPECT_EQ(driven(), (std::vector<bool>{true, true, false, false}));
  core->UnMountPart(fwd, true, true);
  mount(rwd);
  // The rear pair is driven by the new block, and the front pair keeps the flags it got from the
  // first one, so all four read true.
  EXPECT_EQ(driven(), (std::vector<bool>{true, true, true, true}));
}

// A corner stripped of every part no longer counts as complete, though no active part is
// left there to clear its slots through (body and engine parts all match the front left).
TEST_F(MountRules, SuspensionCheckSeesACornerStrippedBare) {
  auto parts = complete_car();
  start();
  core->checkSuspension();
  // The car has to pass while complete, so the failure below can only come from the stripped
  // corner.
  ASSERT_TRUE(core->isSuspensionOk);

  core->UnMountPart(*parts.hub_rr, true, true);  // takes absorber, disk and wheel with it
  core->checkSuspension();

  EXPECT_FALSE(core->isSuspensionOk);
  EXPECT_FALSE(keeper->Wheels[3].Hub);
  EXPECT_FALSE(keeper->Wheels[3].Absorber);
}

// ---- construction start passes ----

TEST_F(MountRules, DoubledPartsGoToTheGarageAtConstructionStart) {
  CarPart& hub = on_car(susp("Hub FL", SK::Hub));
  // Two absorbers on the same corner under different names: the pass goes by kind and corner, and
  // the first one found stays.
  CarPart& first = on_car(susp("Absorber FL", SK::Absorber), &hub);
  CarPart& second = on_car(susp("Old absorber FL", SK::Absorber), &hub);
  CarPart& trim1 = on_car(body("Trim", BK::Other));
  CarPart& trim2 = on_car(body("Trim 2", BK::Other));
  start();

  EXPECT_TRUE(mounted(first));
  EXPECT_FALSE(mounted(second));
  EXPECT_TRUE(in_list(second));
  // Sending the second absorber away must not clear the flag, because the first still fills that
  // slot.
  EXPECT_TRUE(core->suspension_flag(SK::Absorber, Loc::FrontLeft));
  // Any number of Other parts may stay.
  EXPECT_TRUE(mounted(trim1));
  EXPECT_TRUE(mounted(trim2));
}

// Car parts the car's data ships switched off are spares: construction start moves them to
// the garage, where the list offers them.
TEST_F(MountRules, SwitchedOffPartsOnTheCarBecomeGarageParts) {
  CarPart& spare = on_car(body("Spare mirror", BK::MirrorLeft));
  // Switched off before start(), as the move to the garage happens in that pass.
  spare.game_object().set_active(false);
  start();
  EXPECT_EQ(spare.transform().parent(), &garage->transform());
  EXPECT_TRUE(in_list(spare));
  // Once in the garage list the mirror mounts like any other spare, which also shows that it is
  // not left switched off.
  mount(spare);
  EXPECT_TRUE(mounted(spare));
}

TEST_F(MountRules, WheelSitsOnItsDiskShiftedByTheSpacer) {
  CarPart& hub = on_car(susp("Hub FL", SK::Hub));
  CarPart& disk = on_car(susp("Disk FL", SK::BrakeDisk), &hub);
  CarPart& spacer = in_garage(susp("Spacer FL", SK::Wider));
  // The spacer's offset is in hundredths: 4 moves the wheel by 0.04 along its local x.
  spacer.WiderOffset = 4;
  CarPart& wheel = in_garage(susp("Wheel FL", SK::Wheel));
  wheel.WheelColliderOffset = -0.1f;
  start();

  mount(wheel);
  EXPECT_EQ(wheel.transform().parent(), &disk.transform());
  // WheelColliderOffset becomes the wheel's local x on the disk. The comparison allows for float
  // rounding.
  EXPECT_NEAR(wheel.transform().local_position().x, -0.1f, 1e-5f);
  mount(spacer);
  EXPECT_FLOAT_EQ(keeper->Wheels[0].WiderOffset, 4);
  // The spacer is mounted after the wheel, so a wheel already in place has to be shifted as well:
  // -0.1 + 0.04 = -0.06.
  EXPECT_NEAR(wheel.transform().local_position().x, -0.1f + 0.04f, 1e-5f);
  // The spacer hangs under the disk beside the wheel; it does not come between them as a parent.
  EXPECT_EQ(spacer.transform().parent(), &disk.transform());
}

}  // namespace
}  // namespace hw::game::workshop::testing
