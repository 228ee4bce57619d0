#include <gtest/gtest.h>

#include "engine/gui/gui.hpp"
#include "garage_fixture.hpp"

namespace hw::game::workshop::testing {
namespace {

using GarageMode = Garage;
using CamType = CamControl::CamType;

// ---- start ----

TEST_F(GarageMode, StartCapturesTemplatesSwitchesThemOffAndBuildsTheCar) {
  CarPart& hood = template_(body("Hood", BK::Hood));
  // The pose has to be set before start(), which copies it into DefLocalPos and defRot; the checks
  // below read those copies.
  hood.transform().set_local_position({0, 1.1f, 1.2f});
  hood.transform().set_local_euler_angles({10, 0, 0});
  CarPart& block = template_(eng_part("Block I4", EK::EngineBlock));
  start();

  EXPECT_TRUE(core->AreNecessaryVarsAssigned);
  EXPECT_EQ(core->PartsInShop.size(), 2u);
  EXPECT_FALSE(hood.game_object().active_self());
  EXPECT_EQ(hood.DefLocalPos, eng::Vec3(0, 1.1f, 1.2f));
  EXPECT_NEAR(hood.defRot.x, 10, 1e-3);
  ASSERT_EQ(core->EngineBlocks.size(), 1u);
  EXPECT_EQ(core->EngineBlocks[0].get(), &block);
  EXPECT_TRUE(core->ConstructionModeInitialized);
  EXPECT_TRUE(car->active_self());  // a preset car is switched back on
  EXPECT_EQ(core->CameraController->camtype, CamType::BodyCam);
  EXPECT_EQ(core->Money, 8500);
  EXPECT_EQ(core->PartGroupNames, (std::vector<std::string>{"Body", "Engine", "Suspension"}));
}

TEST_F(GarageMode, WithoutPreviewCameraTheWorkshopStaysInert) {
  // The camera is taken away before start(), and three frames follow, so the test also shows that
  // no later frame begins construction on its own.
  core->PreviewCamera.reset();
  start();
  phone.frames(3);
  EXPECT_TRUE(phone.log().contains("Assign preview camera to CarConstructionCore"));
  EXPECT_FALSE(core->AreNecessaryVarsAssigned);
  EXPECT_FALSE(core->ConstructionModeInitialized);
}

TEST_F(GarageMode, GarageHoldsTheCarAtItsPointWithTheBrakes) {
  auto& point = w.create_object("GaragePoint");
  point.transform().set_position({5, 0, 2});
  point.transform().set_euler_angles({0, 90, 0});
  core->GaragePoint = point.ref();
  start();
  phone.frame();
  EXPECT_NEAR(glm::distance(car->transform().position(), eng::Vec3(5, 0, 2)), 0, 1e-4);
  // In the garage the car is held by full brake torque on its wheels; the race test below expects
  // the same torque to be 0 once the car drives.
  for (auto& wh : keeper->Wheels) EXPECT_EQ(wh.WheelCollider->brake_torque, 10000);
  EXPECT_FALSE(keeper->Engine.IsEngineWorking);
}

TEST_F(GarageMode, WithoutGaragePointTheCarGoesToTheOrigin) {
  // The car is moved off the origin first, so the zero position at the end can only come from the
  // start itself.
  car->transform().set_position({3, 3, 3});
  start();
  EXPECT_TRUE(phone.log().contains(
      "Garage point transform of car construction core script is not assigned! Car set to (0,0,0)."));
  EXPECT_EQ(car->transform().position(), eng::vec::zero);
}

// ---- race start ----

TEST_F(GarageMode, RaceStartReportsTheFirstGroupThatIsNotReady) {
  struct Case {
    const char* name;
    bool beam_axle, body;
    bool drop_cam_and_belt;
    const char* tip;
    int box;
  };
  const Case cases[] = {
      {"camshaft and timing belt missing", true, true, true, "The engine needs TimingBelt to be installed!",
       12 * 10 + 432},
      {"no beam axle", false, true, false, "Suspension is missing some of its elements!", 528},
      {"no seat, no steering wheel", true, false, false, "Car needs DriverSeat!", 12 * 10 + 432},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GarageWorld g;
    auto parts = g.complete_car(c.beam_axle, c.body);
    if (c.drop_cam_and_belt) {
      parts.camshaft->game_object().set_active(false);
      parts.timing_belt->game_object().set_active(false);
    }
    g.start();

    g.core->RaceModeInitialize();

    EXPECT_EQ(g.core->TextToShow, c.tip);
    EXPECT_EQ(g.core->FontSize, 24);
    EXPECT_EQ(g.core->boxwidth, c.box);
    EXPECT_EQ(g.core->timeToShow, 5.0f);
    EXPECT_EQ(g.core->gameMode, CarConstructorCore::GameMode::Garage);
    EXPECT_FALSE(g.core->ConstructionModeInitialized);
    EXPECT_FALSE(g.keeper->Engine.IsEngineWorking);
    // The next frame starts construction again.
    g.phone.frame();
    EXPECT_TRUE(g.core->ConstructionModeInitialized);
  }
}

TEST_F(GarageMode, ReadyCarGoesToTheTrackAndDrives) {
  auto& track = w.create_object("RaceTrackPoint");
  track.transform().set_position({60, 0, 0});
  core->RaceTrackPoint = track.ref();
  auto parts = complete_car();
  start();
  // In the garage a mounted part carries a mesh collider. It is asserted here so that its absence
  // while driving, and its return at the end, mean something.
  ASSERT_NE(parts.seat->game_object().get_component<eng::MeshCollider>(), nullptr);
  phone.frame();

  core->RaceModeInitialize();

  EXPECT_EQ(core->gameMode, CarConstructorCore::GameMode::Driving);
  EXPECT_TRUE(keeper->Engine.IsEngineWorking);
  EXPECT_EQ(car->transform().position(), eng::Vec3(60, 0, 0));
  EXPECT_EQ(core->CameraController->camtype, CamType::Follow);
  for (auto& wh : keeper->Wheels) EXPECT_EQ(wh.WheelCollider->brake_torque, 0);
  // The collider is looked for only after a frame has passed, not straight after the mode change.
  phone.frame();
  EXPECT_EQ(parts.seat->game_object().get_component<eng::MeshCollider>(), nullptr);

  // "c" cycles the driving cameras; the scroll wheel down goes to the orbit.
  phone.press_key("c");
  EXPECT_EQ(core->CameraController->camtype, CamType::BodyCam);
  phone.press_key("c");
  EXPECT_EQ(core->CameraController->camtype, CamType::Driver);
  phone.press_key("c");
  EXPECT_EQ(core->CameraController->camtype, CamType::Follow);
  // The camera is back on Follow at this point, so the change to BodyCam comes from the scroll and
  // not from the key cycle.
  phone.input().feed_scroll(-1);
  phone.frame();
  EXPECT_EQ(core->CameraController->camtype, CamType::BodyCam);

  // Back to the garage: construction starts at the next frame, engine off.
  core->back_to_garage();
  phone.frame();
  EXPECT_TRUE(core->ConstructionModeInitialized);
  EXPECT_FALSE(keeper->Engine.IsEngineWorking);
  EXPECT_NE(parts.seat->game_object().get_component<eng::MeshCollider>(), nullptr);
}

// ---- buying ----

TEST_F(GarageMode, MoneyDecidesWhetherAPartIsBought) {
  struct Case {
    int price;
    bool bought;
    int money_after;
  };
  // The two prices sit on either side of the limit: 8501 is one more than the 8500 at hand and is
  // refused, while 8500 is accepted and leaves exactly 0.
  for (const Case& c : {Case{8501, false, 8500}, Case{8500, true, 0}}) {
    SCOPED_TRACE(c.price);
    GarageWorld g;
    CarPart& t = g.template_(body("Roof rack", BK::RoofRack), c.price);
    g.start();
    int errors = g.plays(g.error_sound);
    // Taken after start() and before the purchase, so the list is measured against what the start
    // itself put there.
    std::size_t listed = g.core->InactiveCarParts.size();

    g.core->BuyPart(t);

    EXPECT_EQ(g.core->Money, c.money_after);
    if (c.bought) {
      EXPECT_EQ(g.core->TextToShow, "Roof rack added to garage");
      EXPECT_EQ(g.core->FontSize, 14);
      // "Roof rack" has 9 characters, the space included, which gives 7 * 9 + 126 = 189.
      EXPECT_EQ(g.core->boxwidth, 7 * 9 + 126);
      EXPECT_EQ(g.plays(g.buy_sound), 1);
      ASSERT_EQ(g.core->InactiveCarParts.size(), listed + 1);
      CarPart* copy = g.core->InactiveCarParts.back().get();
      // The garage must receive a new object; the template stays in the shop. Like other garage
      // parts the copy hangs under the garage object and is switched off.
      ASSERT_NE(copy, &t);
      EXPECT_EQ(copy->showedname, "Roof rack");
      EXPECT_EQ(copy->transform().parent(), &g.garage->transform());
      EXPECT_FALSE(copy->game_object().active_self());
    } else {
      EXPECT_EQ(g.core->TextToShow, "You don't have enough money!");
      EXPECT_EQ(g.core->FontSize, 24);
      EXPECT_EQ(g.core->boxwidth, 348);
      EXPECT_EQ(g.core->timeToShow, 3.0f);
      EXPECT_EQ(g.plays(g.error_sound), errors + 1);
      EXPECT_EQ(g.core->InactiveCarParts.size(), listed);
    }
  }
}

TEST_F(GarageMode, BoughtCopyComesWithoutSubPartsAndThePreviewShowsThem) {
  CarPart& hood = template_(body("Hood", BK::Hood), 400);
  hood.transform().set_local_position({0, 1.1f, 1.2f});
  CarPart& ornament = make(&hood.game_object(), body("Hood ornament", BK::Other));
  auto& hinge = w.create_object("Hinge", &hood.game_object());  // a plain child, not a part
  (void)ornament;
  (void)hinge;
  start();

  core->BuyPart(hood);
  CarPart* bought = core->InactiveCarParts.back().get();
  ASSERT_NE(bought, nullptr);
  // The one part found is the hood itself, so the ornament did not come along, while the plain
  // Hinge child checked next did.
  EXPECT_EQ(bought->game_object().get_components_in_children<CarPart>(true).size(), 1u);
  EXPECT_NE(bought->transform().find("Hinge"), nullptr);
  EXPECT_EQ(bought->DefLocalPos, hood.DefLocalPos);  // the captured pose travels with it
  EXPECT_EQ(bought->Price, 400);
  EXPECT_EQ(core->Money, 8100);

  core->open_shop();
  EXPECT_TRUE(core->PreviewCamera->game_object().active_self());
  EXPECT_FALSE(core->CameraController->enabled());
  core->PartIndex = 0;
  core->MakePreviewPart();
  eng::GameObject* preview = core->PreviewPart.get();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->active_in_hierarchy());
  // Two parts this time, hood and ornament: the preview is made from the whole template, unlike
  // the bought copy.
  EXPECT_EQ(preview->get_components_in_children<CarPart>().size(), 2u);
  EXPECT_EQ(preview->layer(), 8);
  // The layer has to reach the children too, not only the root of the preview.
  EXPECT_EQ(preview->transform().find("Hood ornament")->game_object().layer(), 8);
  EXPECT_EQ(preview->transform().parent(), &core->PreviewPartDummy->transform());
  EXPECT_NE(preview->get_component<eng::MeshCollider>(), nullptr);

  core->close_shop();
  // The preview is checked after a frame, which gives its removal time to take effect.
  phone.frame();
  EXPECT_FALSE(core->PreviewPart);
  EXPECT_FALSE(core->PreviewCamera->game_object().active_self());
  EXPECT_TRUE(core->CameraController->enabled());
}

// Stands in for the shop screen, which previews from its interface pass.
class PreviewFromGui : public eng::Component {
 public:
  eng::Ref<CarConstructorCore> core;

 protected:
  void on_gui() override {
    // The component is added before its core is assigned, so an empty reference has to be a pass
    // that does nothing.
    if (core) core->MakePreviewPart();
  }
};

TEST_F(GarageMode, PreviewShowsTheTemplatesDescriptionInTheInterfacePass) {
  CarPart& hood = template_(body("Hood", BK::Hood));
  hood.Description = "A light hood.";
  eng::gui::install(w);
  w.app().screen_width = 1000;
  w.app().screen_height = 500;
  start();
  core->open_shop();
  core->PartIndex = 0;
  w.create_object("Shop screen").add_component<PreviewFromGui>().core = core->ref<CarConstructorCore>();

  phone.frame();

  // The shop screen shows the preview's description too; this is the preview's own label.
  const eng::gui::DrawCommand* label = nullptr;
  for (auto& d : eng::gui::of(w).drawn())
    if (d.text == "A light hood." && d.rect.x == 400) label = &d;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->rect.y, 300);
  EXPECT_EQ(label->rect.width, 600);
  EXPECT_EQ(label->rect.height, 200);
}

TEST_F(GarageMode, BoughtPartMountsLikeAnyGaragePart) {
  CarPart& seat = template_(body("Seat", BK::DriverSeat), 300);
  start();
  core->BuyPart(seat);
  CarPart* bought = core->InactiveCarParts.back().get();
  mount(*bought);
  EXPECT_TRUE(mounted(*bought));
  // Mounting fills the keeper's slot with the bought copy, not with the template it was made from.
  EXPECT_EQ(keeper->Body.DriverSeat.get(), &bought->game_object());
}

// ---- car choice ----

TEST_F(GarageMode, ChoosingACarSwitchesTheOtherOffAndBuildsTheChosenOne) {
  // A second car needs its own ParametersKeeper and the three group objects; the last check shows
  // that the core's Body now belongs to this car.
  auto& other = w.create_object("Other car", cars);
  other.add_component<ParametersKeeper>().CarName = "Pickup";
  w.create_object("Body", &other);
  w.create_object("Suspension", &other);
  w.create_object("Engine", &other);
  start();
  // Set by hand on the old car's keeper, so that the check below can see the change of car
  // clearing it.
  keeper->WheelsTouchedGround = true;

  core->ChooseCar = true;
  core->choose_car(other);

  EXPECT_FALSE(car->active_self());
  EXPECT_TRUE(other.active_self());
  EXPECT_EQ(core->Car.get(), &other);
  EXPECT_FALSE(core->ChooseCar);
  EXPECT_FALSE(keeper->WheelsTouchedGround);
  EXPECT_EQ(core->ParamsKeeper->CarName, "Pickup");
  EXPECT_EQ(core->Body->transform().parent(), &other.transform());
}

TEST_F(GarageMode, PaintActionMakesTheBodyShellClickable) {
  CarPart& shell = on_car(body("Shell", BK::CarBody));
  start();
  phone.frame();
  // Layer 2 keeps clicks off the shell and layer 0 lets them through. The layer follows
  // ClickAction at the next frame, hence a frame before each check.
  EXPECT_EQ(shell.game_object().layer(), 2);
  core->ClickAction = 2;
  phone.frame();
  EXPECT_EQ(shell.game_object().layer(), 0);
}

TEST_F(GarageMode, CameraSwitchDecidesWhichGroupsCanBeHit) {
  CarPart& seat = on_car(body("Seat", BK::DriverSeat));
  CarPart& hub = on_car(susp("Hub FL", SK::Hub));
  CarPart& block = on_car(eng_part("Block I4", EK::EngineBlock));
  start();
  struct Case {
    CamType type;
    int body, suspension, engine;
  };
  for (const Case& c :
       {Case{CamType::WheelFLCam, 2, 0, 2}, Case{CamType::BodyCam, 0, 0, 0}, Case{CamType::EngineCam, 2, 2, 0}}) {
    core->ChangeCamera(static_cast<int>(c.type));
    EXPECT_EQ(core->CameraController->camtype, c.type);
    EXPECT_EQ(seat.game_object().layer(), c.body);
    EXPECT_EQ(hub.game_object().layer(), c.suspension);
    EXPECT_EQ(block.game_object().layer(), c.engine);
  }
}

}  // namespace
}  // namespace hw::game::workshop::testing
