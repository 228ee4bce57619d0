// Systems run in their fixed slots, not in the order components first asked for them: a
// click on an interface element over a collider reaches the element first in every world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/pointer_event.hpp"
#include "engine/gui/gui.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/network/network_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/camera.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// Writes "<label> down" into the world's shared record when a pointer goes down on it.
struct CallbackRecord {
  std::vector<std::string> lines;
};

class PointerProbe : public Component {
 public:
  std::string label;
  void on_pointer_down(const PointerEvent&) override {
    world().shared<CallbackRecord>().lines.push_back(label + " down");
  }
};

// Asks for systems, in the order given, when it is created.
class SystemAsker : public Component {
 public:
  std::vector<std::function<void(World&)>> asks;
  void on_created() override {
    for (auto& ask : asks) ask(world());
  }
};

void ask_physics(World& w) { PhysicsWorld::of(w); }
void ask_interface(World& w) { ui::EventSystem::ensure(w); }
void ask_network(World& w) { NetworkSystem::of(w); }
void ask_audio(World& w) { audio::AudioSystem::of(w); }
void ask_navigation(World& w) { NavSurface::of(w); }
void ask_gui(World& w) { gui::install(w); }

// A camera looking at a box, and a full-screen interface panel in front of it.
void build_scene(World& w, bool collider_first) {
  w.app().screen_width = 800;
  w.app().screen_height = 600;
  auto box = [&] {
    w.build([&] {
      GameObject& o = w.create_object("Box");
      o.transform().set_position({0, 0, 5});
      o.add_component<BoxCollider>().size = {4, 4, 1};
      o.add_component<PointerProbe>().label = "collider";
    });
  };
  auto panel = [&] {
    w.build([&] {
      GameObject& canvas = ui::make_canvas(w, "Canvas");
      GameObject& image = ui::make_image(w, canvas, "Panel", ui::Placement{{0.5f, 0.5f}, {800, 600}, {0, 0}});
      image.add_component<PointerProbe>().label = "interface";
    });
  };
  w.build([&] {
    GameObject& cam = w.create_object("Main Camera");
    cam.set_tag(std::string(kMainCameraTag));
    cam.add_component<Camera>();
  });
  if (collider_first) {
    box();
    panel();
  } else {
    panel();
    box();
  }
}

std::vector<std::string> click_and_record(bool collider_first, std::vector<void (*)(World&)> asks) {
  hw::test::Phone phone;
  World& w = phone.world();
  w.build([&] {
    auto& asker = w.create_object("Asker").add_component<SystemAsker>();
    for (auto* a : asks) asker.asks.push_back(a);
  });
  build_scene(w, collider_first);
  phone.frame();
  phone.click({400, 300});
  phone.frames(2);
  return w.shared<CallbackRecord>().lines;
}

TEST(SystemOrder, CallbacksRunInSlotOrderWhateverAskedFirst) {
  auto a = click_and_record(true, {ask_physics, ask_navigation, ask_audio, ask_gui, ask_network, ask_interface});
  auto b = click_and_record(false, {ask_interface, ask_network, ask_gui, ask_audio, ask_navigation, ask_physics});
  EXPECT_EQ(a, (std::vector<std::string>{"interface down", "collider down"}));
  EXPECT_EQ(a, b);
}

TEST(SystemOrder, AskingAgainGivesTheSameSystem) {
  hw::test::Phone phone;
  World& w = phone.world();
  EXPECT_EQ(w.system<PhysicsWorld>(), nullptr);
  PhysicsWorld& first = PhysicsWorld::of(w);
  EXPECT_EQ(&PhysicsWorld::of(w), &first);
  EXPECT_EQ(w.system<PhysicsWorld>(), &first);
  EXPECT_EQ(w.system<ui::EventSystem>(), nullptr);  // other slots stay empty until asked
}

}  // namespace
