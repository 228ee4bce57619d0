// The garage's immediate-mode screens and the pointer work on the car, driven through the
// interface (clicks at the drawn rectangles) and the click ray.
#include <gtest/gtest.h>

#include "engine/gui/gui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/workshop/paint_material.hpp"
#include "garage_fixture.hpp"

namespace hw::game::workshop::testing {
namespace {

using CamType = CamControl::CamType;

struct Screens : Garage {
  eng::gui::Gui& gui = eng::gui::install(w);
  void screen(int width, int height) {
    w.app().screen_width = width;
    w.app().screen_height = height;
  }
  const eng::gui::DrawCommand* drawn(const std::string& text) { return gui.find_drawn(text); }
  eng::Vec2 centre_of(const std::string& text) {
    eng::Rect r;
    EXPECT_TRUE(gui.drawn_rect(text, r)) << text;
    return gui.to_screen({r.x + r.width / 2, r.y + r.height / 2});
  }
  void click(const std::string& text) { phone.click(centre_of(text)); }
};

TEST_F(Screens, ATipLastsItsSecondsSummedOverEveryPass) {
  start();
  core->ShowTip("Hello garage", 3, 24, 300);
  phone.frames(2);
  ASSERT_NE(drawn("Hello garage"), nullptr);
  // Two passes a frame without input: the 3 s run out after 1.5 s of frames.
  phone.frames(60);
  EXPECT_NEAR(core->timeGone, 2 * 62 / 60.0f, 0.05f);
  phone.frames(30);
  EXPECT_EQ(drawn("Hello garage"), nullptr);
}

TEST_F(Screens, TheGarageListMarksRefusedPartsRedAndAForeignEnginePartIsRefusedOnMounting) {
  screen(1280, 720);
  on_car(eng_part("Block I4", EK::EngineBlock));
  on_car(body("Seat", BK::DriverSeat));
  in_garage(body("Seat two", BK::DriverSeat)).BodyType = "Hatch";  // slot taken
  CarPart& rack = in_garage(body("Roof rack", BK::RoofRack));      // free
  rack.BodyType = "Hatch";
  in_garage(eng_part("Head V6", EK::CylinderHead, "V6"));  // another family
  start();
  phone.frames(2);

  auto colour = [&](const std::string& label) { return drawn(label) ? drawn(label)->color : eng::Color(); };
  EXPECT_EQ(colour("Hatch Seat two"), eng::Color(1, 0, 0, 1));
  EXPECT_EQ(colour("Hatch Roof rack"), eng::Color(0, 1, 0, 1));
  // Listed (engine parts are not filtered by family) and green, but refused.
  EXPECT_EQ(colour("V6 Head V6"), eng::Color(0, 1, 0, 1));
  click("V6 Head V6");
  EXPECT_EQ(core->TextToShow, "This part doesn't fit this engine!");
  click("Hatch Seat two");
  EXPECT_EQ(core->TextToShow, "DriverSeat is already mounted on car!");
  click("Hatch Roof rack");
  EXPECT_TRUE(mounted(rack));
  EXPECT_EQ(drawn("Hatch Roof rack"), nullptr) << "mounted: no longer listed";
}

TEST_F(Screens, TwentyFivePartsOnASixHundredPixelScreenStartASecondColumn) {
  screen(800, 600);
  for (int i = 0; i < 25; ++i) in_garage(body("Part " + std::to_string(i), BK::Other)).BodyType = "Hatch";
  start();
  phone.frames(2);
  eng::Rect r;
  ASSERT_TRUE(gui.drawn_rect("Hatch Part 0", r));
  EXPECT_EQ(r, eng::Rect(20, 75, 200, 20));
  ASSERT_TRUE(gui.drawn_rect("Hatch Part 23", r));
  EXPECT_EQ(r, eng::Rect(20, 581, 200, 20));
  ASSERT_TRUE(gui.drawn_rect("Hatch Part 24", r));
  EXPECT_EQ(r, eng::Rect(240, 75, 200, 20));
}

TEST_F(Screens, ShopListPreviewsTheHoveredRowAndAClickOnEmptySpaceBuysIt) {
  screen(1280, 720);
  CarPart& rack = template_(body("Roof rack", BK::RoofRack), 250);
  rack.BodyType = "Hatch";
  rack.Description = "Carries things.";
  template_(body("Spoiler", BK::Other), 220).BodyType = "Hatch";
  template_(body("Other car's hood", BK::Hood), 100).BodyType = "Pickup";
  start();
  phone.frames(1);
  click("SHOP");
  ASSERT_TRUE(core->Shop);
  EXPECT_NE(drawn("Money: 8500"), nullptr);
  EXPECT_NE(drawn("  Roof rack"), nullptr);
  EXPECT_NE(drawn("250$"), nullptr);
  EXPECT_EQ(drawn("  Other car's hood"), nullptr);

  phone.input().feed_mouse_position(centre_of("  Roof rack"));
  phone.frames(2);
  ASSERT_TRUE(core->PreviewPart);
  EXPECT_EQ(core->PreviewPart->get_component<CarPart>()->showedname, "Roof rack");
  EXPECT_NE(drawn("Carries things."), nullptr);

  std::size_t listed = core->InactiveCarParts.size();
  phone.click({900, 300});  // nothing there
  EXPECT_EQ(core->Money, 8250);
  ASSERT_EQ(core->InactiveCarParts.size(), listed + 1);
  EXPECT_EQ(core->InactiveCarParts.back()->showedname, "Roof rack");
  EXPECT_EQ(core->TextToShow, "Roof rack added to garage");

  // The tabs and "GARAGE" take their own clicks.
  click("Engine");
  EXPECT_EQ(core->PartGroupIndex, 1);
  EXPECT_EQ(core->Money, 8250);
  click("GARAGE");
  EXPECT_FALSE(core->Shop);
  EXPECT_FALSE(core->PreviewPart);
}

TEST_F(Screens, StatusBoxSaysWhatIsReady) {
  screen(1280, 720);
  complete_car();
  start();
  phone.frames(2);
  const auto* engine_line = drawn("Engine: Ready");
  ASSERT_NE(engine_line, nullptr);
  EXPECT_EQ(engine_line->style.text_color, eng::Color(0, 1, 0, 1));
  EXPECT_EQ(engine_line->rect, eng::Rect(1280 - 200, 180, 190, 20));
  EXPECT_NE(drawn("Suspension: OK"), nullptr);
  EXPECT_NE(drawn("Current engine power: 0 hp"), nullptr);
  EXPECT_NE(drawn("Car mass: 0 kg"), nullptr);
  click("Choose another car");
  EXPECT_TRUE(core->ChooseCar);
  EXPECT_NE(drawn("Choose car"), nullptr);
  click("Hatch");
  EXPECT_FALSE(core->ChooseCar);
  EXPECT_NE(drawn("RACE!"), nullptr);
}

// The car choice can be left without choosing: back to the car in the garage, or with no
// car yet to the main menu.
TEST_F(Screens, TheCarChoiceBoxCanBeLeftWithoutChoosing) {
  screen(1280, 720);
  complete_car();
  start();
  phone.frames(2);
  click("Choose another car");
  ASSERT_NE(drawn("Choose car"), nullptr);
  EXPECT_EQ(drawn("Main menu"), nullptr);
  click("Back to garage");
  EXPECT_FALSE(core->ChooseCar);
  EXPECT_EQ(core->Car.get(), car);
  EXPECT_EQ(drawn("Choose car"), nullptr);
  EXPECT_NE(drawn("RACE!"), nullptr);

  core->Car.reset();
  phone.frames(2);
  ASSERT_NE(drawn("Choose car"), nullptr);
  EXPECT_EQ(drawn("Back to garage"), nullptr);
  phone->scenes().add(0, "Menu", [](eng::World& world) { world.create_object("menu"); });
  click("Main menu");
  phone.frames(2);
  EXPECT_EQ(phone->scenes().active_index(), 0);
}

// ---- pointer work on the car ----

struct Pointer : Screens {
  CarPart* hood = nullptr;
  CarPart* wheel = nullptr;
  void SetUp() override {
    screen(1280, 720);
    cam->transform().set_position({0, 0.5f, -6});
    cam->transform().look_at(eng::Vec3(0, 0.5f, 0));
    hood = &on_car(body("Hood", BK::Hood));
    hood->openable = true;
    hood->paintable = true;
    hood->rotationAxis = CarPart::RotationAxis::X;
    hood->transform().set_local_scale({1.5f, 1.0f, 0.2f});
    hood->transform().set_local_position({0, 0.5f, -1.5f});
    w.build([&] { hood->game_object().add_component<PaintMaterial>().name = "CarPaint"; });
    core->CarPaintMaterial = "CarPaint";
    core->BodyColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    core->MountCursor = "cursor_mount";
    core->TuneCursor = "cursor_tune";
    core->PaintCursor = "cursor_paint";
    start();
    // The orbit camera would move away; the test looks from a fixed place.
    core->CameraController->set_enabled(false);
    phone.frames(2);
  }
  eng::Vec2 at_hood() {
    auto* camera = cam->get_component<eng::Camera>();
    eng::Vec3 p = camera->world_to_screen_point(hood->transform().position());
    return {p.x, p.y};
  }
  eng::Vec4 emission() { return hood->game_object().get_component<eng::MeshRenderer>()->material.emission_color; }
};

TEST_F(Pointer, TheHoveredPartLightsUpAndThePointerShowsTheAction) {
  phone.input().feed_mouse_position(at_hood());
  phone.frames(2);
  EXPECT_EQ(core->objectHit.get(), &hood->game_object());
  EXPECT_EQ(emission(), eng::Vec4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(core->cursor(), "cursor_mount");
  bool drawn_cursor = false;
  for (auto& d : gui.drawn()) drawn_cursor = drawn_cursor || d.texture == "cursor_mount";
  EXPECT_TRUE(drawn_cursor);
  EXPECT_FALSE(w.app().cursor_visible);
  EXPECT_NE(drawn("Hood"), nullptr) << "its name tag";

  core->ClickAction = 1;
  phone.frames(1);
  EXPECT_EQ(core->cursor(), "cursor_tune");
  // The shop has nothing of the car under the pointer; leaving the garage gives the system
  // pointer back.
  core->open_shop();
  phone.frames(2);
  EXPECT_TRUE(w.app().cursor_visible);
  core->close_shop();
  core->CameraController->set_enabled(false);
  phone.frames(2);
  EXPECT_FALSE(w.app().cursor_visible);
  cam->set_active(false);
  EXPECT_TRUE(w.app().cursor_visible);
  cam->set_active(true);
  phone.frames(2);
  phone.input().feed_mouse_position({5, 5});
  phone.frames(2);
  EXPECT_FALSE(core->objectHit);
  EXPECT_EQ(emission(), eng::Vec4(0, 0, 0, 1));
  EXPECT_EQ(core->cursor(), "");
  EXPECT_TRUE(w.app().cursor_visible);
}

TEST_F(Pointer, TuneSwingsTheHoodOpenForASecondAndASecondClickWaitsForTheSwing) {
  core->ClickAction = 1;
  phone.click(at_hood());
  EXPECT_TRUE(core->RotatePart);
  phone.click(at_hood());  // mid-swing: ignored
  phone.run(1.2);
  EXPECT_TRUE(hood->IsOpen);
  EXPECT_FALSE(core->RotatePart);
  EXPECT_GT(std::abs(hood->transform().local_euler_angles().x), 30.0f);
  phone.click(at_hood());
  phone.run(1.2);
  EXPECT_FALSE(hood->IsOpen);
  EXPECT_NEAR(glm::length(hood->transform().local_euler_angles() - hood->defRot), 0, 1e-3f);
  EXPECT_TRUE(phone.log().contains("Door open sound of car construction core script is not assigned!"));
  EXPECT_TRUE(phone.log().contains("Door close sound of car construction core script is not assigned!"));
}

TEST_F(Pointer, PaintColoursTheClickedPartAndMountUnmountsABodyPartAtOnce) {
  core->ClickAction = 2;
  core->ColorSelected = 1;
  phone.click(at_hood());
  EXPECT_EQ(hood->game_object().get_component<eng::MeshRenderer>()->material.color, eng::Vec4(0, 0, 1, 1));
  core->ClickAction = 0;
  phone.click(at_hood());
  EXPECT_FALSE(hood->game_object().active_self());
  EXPECT_TRUE(in_list(*hood));
}

TEST_F(Pointer, HiddenGroupsCannotBeHitUntilShownAgain) {
  click("Body");
  EXPECT_FALSE(core->BodyShow);
  phone.frames(1);
  EXPECT_FALSE(hood->game_object().get_component<eng::MeshRenderer>()->enabled());
  EXPECT_EQ(hood->game_object().layer(), 2);
  phone.input().feed_mouse_position(at_hood());
  phone.frames(2);
  EXPECT_FALSE(core->objectHit && core->objectHit.get() == &hood->game_object());
  click("Body");
  phone.frames(1);
  EXPECT_EQ(hood->game_object().layer(), 0);
  EXPECT_TRUE(hood->game_object().get_component<eng::MeshRenderer>()->enabled());
}

struct PointerOnAWheel : Pointer {
  CarPart* rim = nullptr;
  void SetUp() override {
    rim = &on_car(susp("Wheel FL", SK::Wheel, Loc::FrontLeft));
    rim->paintable = true;
    rim->transform().set_local_position({1.2f, 0.5f, -1.5f});
    w.build([&] { rim->game_object().add_component<PaintMaterial>().name = "RimPaint"; });
    core->RimPaintMaterial = "RimPaint";
    Pointer::SetUp();
  }
  eng::Vec2 at(const CarPart& p) {
    eng::Vec3 s = cam->get_component<eng::Camera>()->world_to_screen_point(p.transform().position());
    return {s.x, s.y};
  }
  CamType camtype() { return core->CameraController->camtype; }
};

TEST_F(PointerOnAWheel, AFirstClickMovesTheCameraToTheWheelAndASecondUnmountsIt) {
  ASSERT_EQ(camtype(), CamType::BodyCam);
  phone.click(at(*rim));
  EXPECT_EQ(camtype(), CamType::WheelFLCam);
  EXPECT_TRUE(rim->game_object().active_self());
  // In the wheel view the body cannot be hit.
  EXPECT_EQ(hood->game_object().layer(), 2);
  phone.input().feed_mouse_position(at_hood());
  phone.frames(2);
  EXPECT_NE(core->objectHit.get(), &hood->game_object());
  phone.click(at(*rim));
  EXPECT_FALSE(rim->game_object().active_self());
}

TEST_F(PointerOnAWheel, WithThePaintActionAClickPaintsTheWheelAndLeavesTheCamera) {
  core->ClickAction = 2;
  core->ColorSelected = 0;
  phone.click(at(*rim));
  EXPECT_EQ(rim->game_object().get_component<eng::MeshRenderer>()->material.color, eng::Vec4(1, 0, 0, 1));
  EXPECT_EQ(camtype(), CamType::BodyCam);
  EXPECT_TRUE(rim->game_object().active_self());
}

}  // namespace
}  // namespace hw::game::workshop::testing
