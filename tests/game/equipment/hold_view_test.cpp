// Items in the owner's hand against the avatar's touch controls: at the window sizes the
// game is played at, no drawn part of a held item reaches under the joystick, the
// jump button or the turn buttons, where the item would hide a control (or a tap on the
// control's edge would look like a tap on the item).
#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "equipment_fixture.hpp"
#include "game/avatar/avatar_names.hpp"

namespace hw::game {
namespace {

namespace names = equipment_names;
using engine::Vec2;
using engine::Vec3;

TEST(HeldItems, StayClearOfTheTouchControlsAtEachWindowSize) {
  const Vec2 sizes[] = {{1280, 720}, {800, 600}};
  for (Vec2 size : sizes) {
    for (bool flashlight : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)) +
                   (flashlight ? " flashlight" : " camera device"));
      test::EquipmentPhone e;
      e.world().app().screen_width = static_cast<int>(size.x);
      e.world().app().screen_height = static_cast<int>(size.y);
      e.phone.frames(2);
      e.tap_object(flashlight ? *e.light : *e.device);
      e.phone.frames(30);  // the flashlight's rig eases in after the look
      ASSERT_TRUE(e.holder().Equip);
      engine::GameObject* held = e.world().find(flashlight ? names::kFlashlightHand : names::kCameraDeviceHand);
      ASSERT_NE(held, nullptr);
      std::vector<engine::Rect> controls;
      for (std::string_view name :
           {avatar_names::kFixedJoystick, avatar_names::kJumpButtonObject,
            std::string_view(avatar_parts::kTurnLeftButton), std::string_view(avatar_parts::kTurnRightButton)}) {
        engine::GameObject* c = e.world().find(name);
        ASSERT_NE(c, nullptr) << name;
        controls.push_back(c->get_component<engine::ui::RectTransform>()->rect());
      }
      // Each drawn part's extent on the screen: the box round its projected corners (an
      // edge of a near box can cross a control that none of its corners is over).
      int parts = 0;
      for (auto* r : held->get_components_in_children<engine::MeshRenderer>()) {
        const engine::Transform& t = r->transform();
        auto* filter = r->game_object().get_component<engine::MeshFilter>();
        ASSERT_TRUE(filter && filter->mesh) << r->game_object().name();
        const engine::Bounds b = filter->mesh->bounds();
        Vec2 lo(1e9f), hi(-1e9f);
        for (float x : {b.min.x, b.max.x})
          for (float y : {b.min.y, b.max.y})
            for (float z : {b.min.z, b.max.z}) {
              Vec2 s = e.screen_of(t.transform_point(Vec3(x, y, z)));
              lo = glm::min(lo, s);
              hi = glm::max(hi, s);
            }
        ++parts;
        for (const engine::Rect& c : controls)
          EXPECT_FALSE(hi.x >= c.x && lo.x <= c.x + c.width && hi.y >= c.y && lo.y <= c.y + c.height)
              << r->game_object().name() << " spans " << lo.x << "," << lo.y << " to " << hi.x << "," << hi.y
              << ", over the control at " << c.x << "," << c.y << " " << c.width << "x" << c.height;
      }
      EXPECT_GT(parts, 0) << "nothing drawn in hand";
    }
  }
}

}  // namespace
}  // namespace hw::game
