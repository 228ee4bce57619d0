// One camera draws the scene: the level's overview camera stands down while a player's own
// full-screen camera is live, and takes over again when that camera goes.
#include "engine/scene/overview_camera.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/scene/camera.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

TEST(OverviewCamera, StandsDownForAFullScreenCameraAndReturnsWhenItGoes) {
  hw::test::Phone phone;
  Camera* overview = nullptr;
  GameObject* player = nullptr;
  phone->build([&] {
    GameObject& o = phone->create_object("Main Camera");
    o.set_tag(std::string(kMainCameraTag));
    overview = &o.add_component<Camera>();
    o.add_component<OverviewCamera>();
  });
  phone.frames(2);
  EXPECT_TRUE(overview->enabled());
  EXPECT_EQ(Camera::main(phone.world()), overview);

  // A picture-in-picture camera (a map, a preview) does not replace the view.
  phone->build([&] { phone->create_object("Preview").add_component<Camera>().rect = {0.7f, 0.7f, 0.3f, 0.3f}; });
  phone.frames(2);
  EXPECT_TRUE(overview->enabled());

  phone->build([&] {
    player = &phone->create_object("PlayerCamera");
    player->set_tag(std::string(kMainCameraTag));
    player->add_component<Camera>();
  });
  phone.frames(2);
  EXPECT_FALSE(overview->enabled());
  EXPECT_EQ(Camera::main(phone.world()), player->get_component<Camera>());

  phone->destroy(*player);
  phone.frames(2);
  EXPECT_TRUE(overview->enabled());
  EXPECT_EQ(Camera::main(phone.world()), overview);
}

}  // namespace
