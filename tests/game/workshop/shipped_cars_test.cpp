// The shipped cars' pivots sit under their group roots, so the group scans of the unmount
// rules see the parts hung on them: a hub stays while its arm is on, the block while its
// drive shafts are on; and the block's child count counts parts only.
#include <gtest/gtest.h>

#include "garage_fixture.hpp"
#include "shipped_garage.hpp"

namespace hw::game::workshop::testing {
namespace {

using EK = CarPart::EnginePartType;

// Unmounts (as a click would) every mounted part of the group that `keep` allows, until a
// pass takes none off.
void strip(CarConstructorCore& core, CarPart::PartType group, const std::function<bool(CarPart&)>& keep) {
  for (bool again = true; again;) {
    again = false;
    for (CarPart* p : core.active_car_parts()) {
      if (p->parttype != group || keep(*p)) continue;
      core.UnMountPart(*p, true, true);
      if (!p->game_object().active_self()) again = true;
    }
  }
}

TEST(ShippedCars, PivotsHangUnderTheirGroupRootsAndGuardWhatDependsOnThem) {
  for (const char* name : {"Hatch", "Pickup"}) {
    SCOPED_TRACE(name);
    ShippedGarage g;
    ASSERT_NE(g.core, nullptr);
    g.core->choose_car(*g.car_named(name));
    ParametersKeeper& k = g.keeper();
    eng::Transform& susp = g.core->Suspension->transform();
    eng::Transform& eng_root = g.core->Engine->transform();
    for (auto& w : k.Wheels) EXPECT_EQ(w.ArmDummy->transform().parent(), &susp);
    EXPECT_EQ(k.BeamAxleDummy->transform().parent(), &susp);
    for (auto* pivot : {&k.Engine.DriveshaftLDummy, &k.Engine.DriveshaftRDummy, &k.Engine.DriveshaftRWDDummy})
      if (*pivot) { EXPECT_EQ((*pivot)->transform().parent(), &eng_root); }
    std::string tag = name;

    // A hub with only its arm left on stays: the arm depends on it.
    CarPart* hub = g.part("Hub FL");
    CarPart* arm = g.part("Arm FL");
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(arm, nullptr);
    ASSERT_TRUE(arm->transform().is_child_of(susp));
    strip(*g.core, CarPart::PartType::SuspensionPart,
          [&](CarPart& p) { return p.location != CarPart::Location::FrontLeft || &p == hub || &p == arm; });
    g.core->UnMountPart(*hub, true, true);
    EXPECT_EQ(g.core->TextToShow, "Unmount Arm FL first!");
    EXPECT_TRUE(hub->game_object().active_self());
    g.core->UnMountPart(*arm, true, true);
    g.core->UnMountPart(*hub, true, true);
    EXPECT_FALSE(hub->game_object().active_self());

    // The block with only its drive shafts left on stays; without them it comes off.
    CarPart* block = g.part(tag == "Hatch" ? "Block 1.6 I4" : "Block 3.0 V6");
    ASSERT_NE(block, nullptr);
    auto shaft = [](CarPart& p) {
      return p.engineparttype == EK::DriveshaftL || p.engineparttype == EK::DriveshaftR ||
             p.engineparttype == EK::DriveshaftRWD;
    };
    strip(*g.core, CarPart::PartType::EnginePart, [&](CarPart& p) { return &p == block || shaft(p); });
    int shafts = 0;
    for (CarPart* p : g.core->active_car_parts())
      if (shaft(*p)) {
        ++shafts;
        EXPECT_TRUE(p->transform().is_child_of(eng_root));
        EXPECT_FALSE(p->transform().is_child_of(block->transform()));
      }
    ASSERT_GT(shafts, 0);
    g.core->UnMountPart(*block, true, true);
    EXPECT_EQ(g.core->TextToShow.rfind("Unmount Driveshaft", 0), 0u) << g.core->TextToShow;
    EXPECT_TRUE(block->game_object().active_self());
    strip(*g.core, CarPart::PartType::EnginePart, [&](CarPart& p) { return &p == block; });
    g.core->UnMountPart(*block, true, true);
    EXPECT_FALSE(block->game_object().active_self()) << g.core->TextToShow;
    EXPECT_TRUE(g.core->isEngineOk == false);
  }
}

TEST_F(Garage, OnlyPartsCountTowardsTheBlocksChildren) {
  CarPart& block = on_car(eng_part("Block I4", EK::EngineBlock));
  w.build([&] {
    w.create_object("Bolt", &block.game_object());
    w.create_object("Gasket", &block.game_object());
  });
  CarPart& head = on_car(eng_part("Head I4", EK::CylinderHead), &block);
  start();
  ASSERT_EQ(block.transform().child_count(), 3u);

  // One part and two plain objects: it comes off.
  core->UnMountPart(block, true, true);
  EXPECT_FALSE(block.game_object().active_self()) << core->TextToShow;

  GarageWorld g;
  CarPart& b2 = g.on_car(eng_part("Block I4", EK::EngineBlock));
  g.on_car(eng_part("Head I4", EK::CylinderHead), &b2);
  g.on_car(eng_part("Pistons I4", EK::Pistons), &b2);
  g.start();
  g.core->UnMountPart(b2, true, true);
  EXPECT_EQ(g.core->TextToShow, "Unmount all engine parts before unmounting engine block!");
  EXPECT_TRUE(b2.game_object().active_self());
  (void)head;
}

}  // namespace
}  // namespace hw::game::workshop::testing
