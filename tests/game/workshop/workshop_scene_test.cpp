#include "game/scenes/workshop_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/scene/camera.hpp"
#include "game/scenes/night_look.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "game/workshop/workshop_data.hpp"
#include "support/phone.hpp"

namespace hw::game::workshop {
namespace {

namespace eng = ::hw::engine;

std::string data_file() {
  std::string root =
      std::getenv("HW_SOURCE_DIR")
          ? std::getenv("HW_SOURCE_DIR")
          : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
  return root + "/assets/workshop/garage.json";
}

struct LoadedGarage {
  test::Phone phone;
  CarConstructorCore* core = nullptr;

  LoadedGarage() {
    phone.log().set_capture(true);
    register_workshop_scene(phone.world(), data_file());
    EXPECT_TRUE(phone->scenes().load(kWorkshopSceneIndex));
    phone.frames(2);
    core = phone->find_object_of_type<CarConstructorCore>();
  }
  eng::GameObject* car_named(const std::string& car_name) {
    for (eng::Transform* t : core->CarsContainer->transform().children())
      if (auto* k = t->game_object().get_component<ParametersKeeper>(); k && k->CarName == car_name)
        return &t->game_object();
    return nullptr;
  }
};

TEST(WorkshopScene, ContentCoversEveryKindForBothCars) {
  LoadedGarage g;
  ASSERT_NE(g.core, nullptr);
  EXPECT_FALSE(g.phone.log().contains("Workshop data:")) << "the shipped content has no broken entries";
  EXPECT_EQ(g.phone->scenes().active_index(), 5);

  std::set<std::string> car_names;
  for (eng::Transform* t : g.core->CarsContainer->transform().children()) {
    auto* k = t->game_object().get_component<ParametersKeeper>();
    ASSERT_NE(k, nullptr);
    car_names.insert(k->CarName);
    ASSERT_EQ(k->Wheels.size(), 4u);
    for (auto& w : k->Wheels) {
      EXPECT_TRUE(w.WheelCollider);
      EXPECT_TRUE(w.HubDummy);
      EXPECT_TRUE(w.ArmDummy);
    }
  }
  ASSERT_EQ(car_names.size(), 2u);

  // Every body, engine and suspension kind is sold for both cars.
  std::map<std::string, std::set<std::pair<int, int>>> kinds;  // car -> (group, kind)
  std::set<std::string> families;
  bool any_of = false, all_of = false, empty = false, sub_parts = false;
  std::map<std::string, int> total_price;
  int cheapest = 1 << 30;
  // A car's shop tab shows each part once: a part nested in another template is a row of
  // its own, so a copy of it beside that template would show twice.
  std::set<std::tuple<std::string, int, std::string>> rows;
  for (auto& r : g.core->PartsInShop) {
    CarPart& p = *r;
    const std::string& owner = p.parttype == CarPart::PartType::BodyPart     ? p.BodyType
                               : p.parttype == CarPart::PartType::EnginePart ? p.EngineType
                                                                             : p.SuspensionType;
    kinds[owner].insert({static_cast<int>(p.parttype), p.kind_index()});
    if (p.parttype == CarPart::PartType::EnginePart) families.insert(p.EngineType);
    if (p.Dependent && !p.DependsOnAll && !p.DependsOn.empty()) any_of = true;
    if (p.Dependent && p.DependsOnAll && p.DependsOn.size() >= 2) all_of = true;
    if (p.Dependent && p.DependsOnAll && p.DependsOn.empty()) empty = true;
    if (p.game_object().get_components_in_children<CarPart>(true).size() > 1) sub_parts = true;
    total_price[owner] += p.Price;
    EXPECT_TRUE(rows.insert({owner, static_cast<int>(p.parttype), p.showedname}).second)
        << owner << " shop lists \"" << p.showedname << "\" twice";
    cheapest = std::min(cheapest, p.Price);
  }
  for (const auto& name : car_names) {
    SCOPED_TRACE(name);
    for (int k = 0; k < CarPart::kBodyKinds; ++k) EXPECT_TRUE(kinds[name].count({0, k})) << "body kind " << k;
    for (int k = 0; k < CarPart::kEngineKinds; ++k) EXPECT_TRUE(kinds[name].count({1, k})) << "engine kind " << k;
    for (int k = 0; k < CarPart::kSuspensionKinds; ++k)
      EXPECT_TRUE(kinds[name].count({2, k})) << "suspension kind " << k;
  }
  EXPECT_EQ(families, car_names);
  EXPECT_TRUE(any_of && all_of && empty && sub_parts);
  // The money buys some of a car's shop, never all of it.
  for (const auto& name : car_names) EXPECT_GT(total_price[name], g.core->Money) << name;
  EXPECT_LE(cheapest, g.core->Money);
}

TEST(WorkshopScene, ShippedCarsRaceOrSayWhatIsMissing) {
  LoadedGarage g;
  ASSERT_NE(g.core, nullptr);
  // The rest of the test relies on this car being the one selected after loading.
  ASSERT_EQ(g.core->ParamsKeeper->CarName, "Hatch");
  g.core->RaceModeInitialize();
  EXPECT_EQ(g.core->gameMode, CarConstructorCore::GameMode::Driving) << g.core->TextToShow;
  // Gives the car two seconds to settle on its suspension before contact, tilt and speed are read.
  g.phone.run(2.0);
  // It stands on its four wheels on the track.
  for (auto& w : g.core->ParamsKeeper->Wheels) EXPECT_TRUE(w.Grounded) << name_of(w.wheelLocation);
  // The y part of the up vector is the cosine of the tilt, so 0.95 allows about 18 degrees.
  EXPECT_GT(g.core->Car->transform().up().y, 0.95f);
  EXPECT_LT(g.core->ParamsKeeper->Speed, 1.0f);
  g.core->back_to_garage();
  g.phone.frame();

  eng::GameObject* pickup = g.car_named("Pickup");
  ASSERT_NE(pickup, nullptr);
  g.core->choose_car(*pickup);
  g.core->RaceModeInitialize();
  // One absent part is named at a time. Once the belt is mounted, the same call goes on to name
  // the head cover.
  EXPECT_EQ(g.core->TextToShow, "The engine needs TimingBelt to be installed!");

  // The spare belt in the garage goes on; the head cover needs buying.
  CarPart* belt = nullptr;
  // MountPart is given the part together with its position in InactiveCarParts, so the search
  // records both.
  int index = -1;
  for (std::size_t i = 0; i < g.core->InactiveCarParts.size(); ++i)
    if (auto* p = g.core->InactiveCarParts[i].get(); p && p->engineparttype == CarPart::EnginePartType::TimingBelt)
      belt = p, index = static_cast<int>(i);
  ASSERT_NE(belt, nullptr);
  g.phone.frame();
  g.core->MountPart(*belt, true, index);
  EXPECT_TRUE(belt->game_object().active_in_hierarchy());
  g.core->RaceModeInitialize();
  EXPECT_EQ(g.core->TextToShow, "The engine needs CylinderHeadCover to be installed!");
}

// The shop's one preview camera shows a hood ornament and a whole body shell: the shell's
// box lies inside the view and still fills a good part of it.
TEST(WorkshopScene, TheShopPreviewShowsALargePartWhole) {
  LoadedGarage g;
  ASSERT_NE(g.core, nullptr);
  g.core->open_shop();
  for (const char* name : {"Body shell", "Hood ornament", "Front bumper"}) {
    SCOPED_TRACE(name);
    g.core->PartIndex = -1;
    for (std::size_t i = 0; i < g.core->PartsInShop.size(); ++i)
      if (g.core->PartsInShop[i]->showedname == name) g.core->PartIndex = static_cast<int>(i);
    ASSERT_GE(g.core->PartIndex, 0);
    g.core->MakePreviewPart();
    g.phone.frames(1);  // the camera turns to the pivot in the frame
    ASSERT_TRUE(g.core->PreviewPart);
    auto* mc = g.core->PreviewPart->get_component<eng::MeshCollider>();
    ASSERT_NE(mc, nullptr);
    eng::Camera& cam = *g.core->PreviewCamera;
    const eng::BoundingBox b = mc->bounds();
    eng::Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
    for (int c = 0; c < 8; ++c) {
      eng::Vec3 corner = b.center + b.extents * eng::Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
      eng::Vec3 at = cam.world_to_screen_point(corner);
      EXPECT_GT(at.z, cam.near_clip_plane);
      EXPECT_TRUE(at.x >= 0 && at.x <= cam.pixel_width() && at.y >= 0 && at.y <= cam.pixel_height())
          << "corner " << c << " at " << at.x << ", " << at.y << " of " << cam.pixel_width() << " x "
          << cam.pixel_height();
      low = glm::min(low, eng::Vec2(at));
      high = glm::max(high, eng::Vec2(at));
    }
    eng::Vec2 share = (high - low) / eng::Vec2(cam.pixel_width(), cam.pixel_height());
    EXPECT_GT(std::max(share.x, share.y), 0.2f) << "the part is lost in the view: " << share.x << " x " << share.y;
  }
}

// The menu behind the workshop is a night forest; its grade must not follow the player
// into the garage, where the paint of a car has to read as painted.
TEST(WorkshopScene, EnteredFromTheNightMenuTheGarageIsInPlainDaylight) {
  test::Phone phone;
  scenes::add_night(phone.world());
  register_workshop_scene(phone.world(), data_file());
  ASSERT_TRUE(phone->scenes().load(kWorkshopSceneIndex));
  phone.frames(2);
  const auto& look = phone.world().shared<eng::RenderSettings>();
  EXPECT_FALSE(look.fog);
  EXPECT_EQ(look.grade_filter, eng::Vec3(1, 1, 1));
  EXPECT_FLOAT_EQ(look.grade_saturation, 1.0f);
  EXPECT_FLOAT_EQ(look.vignette, 0.0f);
  EXPECT_GT(look.ambient_light.r, 0.3f);
}

TEST(WorkshopScene, BrokenEntriesAreLeftOutAndNamed) {
  test::Phone phone;
  phone.log().set_capture(true);
  auto doc = nlohmann::json::parse(R"({
    "cars": [{"CarName": "Hatch", "wheels": [{"wheelLocation": "FL", "position": [0, 0.3, 1]}]}],
    "shop": [
      {"showedname": "Cam", "parttype": "EnginePart", "engineparttype": "Camshft"},
      {"showedname": "Seat", "parttype": "BodyPart", "bodyparttype": "DriverSeat", "Prise": 10},
      {"showedname": "Hood", "parttype": "BodyPart", "bodyparttype": "Hood", "DependsOn": ["nobody"]}
    ]
  })");
  auto built = build_workshop(phone.world(), doc);
  ASSERT_TRUE(built);
  EXPECT_EQ(built.value().cars, 1);
  EXPECT_EQ(built.value().shop_templates, 1);
  EXPECT_EQ(built.value().skipped_entries, 2);
  EXPECT_TRUE(
      phone.log().contains("Workshop data: shop[0].engineparttype: unknown value \"Camshft\"; entry left out."));
  EXPECT_TRUE(phone.log().contains("Workshop data: shop[1].Prise: unknown field; entry left out."));
  EXPECT_TRUE(phone.log().contains("Workshop data: shop[2].DependsOn names \"nobody\", which no entry has as id."));

  EXPECT_FALSE(build_workshop(phone.world(), nlohmann::json::parse(R"({"cars": []})")));
}

TEST(WorkshopScene, MissingContentFileIsLoggedAndTheSceneComesUpEmpty) {
  test::Phone phone;
  phone.log().set_capture(true);
  register_workshop_scene(phone.world(), "/nonexistent/garage.json");
  // Loading still succeeds without the file. The failure shows only in the log and in the absent
  // core.
  ASSERT_TRUE(phone->scenes().load(kWorkshopSceneIndex));
  phone.frames(2);
  EXPECT_TRUE(phone.log().contains("Workshop scene not built: cannot open workshop data /nonexistent/garage.json"));
  EXPECT_EQ(phone->find_object_of_type<CarConstructorCore>(), nullptr);
}

}  // namespace
}  // namespace hw::game::workshop
