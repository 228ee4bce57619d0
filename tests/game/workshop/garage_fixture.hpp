#pragma once
// A small garage for the workshop tests: a camera object with the garage component, a
// preview camera, shop, garage and car containers, and one car with four wheels, its group
// roots and pivots. Car parts are made by hand so each test shows only what it is about.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/camera.hpp"
#include "game/workshop/animated_car_parts.hpp"
#include "game/workshop/cam_control.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "game/workshop/sound_source.hpp"
#include "support/phone.hpp"

namespace hw::game::workshop::testing {

namespace eng = ::hw::engine;
using PT = CarPart::PartType;
using BK = CarPart::BodyPartType;
using SK = CarPart::SuspensionPartType;
using EK = CarPart::EnginePartType;
using Loc = CarPart::Location;

struct PartDesc {
  std::string name;
  PT type = PT::BodyPart;
  // Holds a value of the enum that belongs to the type above; make() casts it back. The builder
  // functions below keep the two in step, so prefer them to filling in the fields by hand.
  int kind = 0;
  Loc location = Loc::FrontLeft;
  std::string family;  // EngineType, SuspensionType or BodyType
};

inline PartDesc body(std::string name, BK k) { return {std::move(name), PT::BodyPart, static_cast<int>(k)}; }
// Parts default to the family "I4", so a block and engine parts made without a family belong
// together.
inline PartDesc eng_part(std::string name, EK k, std::string family = "I4") {
  return {std::move(name), PT::EnginePart, static_cast<int>(k), Loc::FrontLeft, std::move(family)};
}
inline PartDesc susp(std::string name, SK k, Loc l = Loc::FrontLeft) {
  return {std::move(name), PT::SuspensionPart, static_cast<int>(k), l};
}

struct GarageWorld {
  test::Phone phone;
  // Bound to the world inside phone, so phone has to stay declared before it.
  eng::World& w = phone.world();
  eng::GameObject* cam = nullptr;
  eng::GameObject* shop = nullptr;
  eng::GameObject* garage = nullptr;
  eng::GameObject* cars = nullptr;
  eng::GameObject* car = nullptr;
  eng::GameObject* body_root = nullptr;
  eng::GameObject* susp_root = nullptr;
  eng::GameObject* engine_root = nullptr;
  ParametersKeeper* keeper = nullptr;
  CarConstructorCore* core = nullptr;
  SoundSource* error_sound = nullptr;
  SoundSource* mount_sound = nullptr;
  SoundSource* unmount_sound = nullptr;
  SoundSource* buy_sound = nullptr;

  // At most 4, since the corner names are an array of four. A smaller count leaves the car with
  // fewer entries in the keeper's wheel list.
  explicit GarageWorld(int wheel_count = 4) {
    phone.log().set_capture(true);
    w.build([&] {
      cars = &w.create_object("Cars");
      shop = &w.create_object("Shop");
      garage = &w.create_object("Garage");
      car = &w.create_object("Car", cars);
      keeper = &car->add_component<ParametersKeeper>();
      keeper->CarName = "Hatch";
      car->add_component<AnimatedCarParts>();
      auto& rb = car->add_component<eng::Rigidbody>();
      rb.set_kinematic(true);  // the rules, not the fall, are under test
      body_root = &w.create_object("Body", car);
      susp_root = &w.create_object("Suspension", car);
      engine_root = &w.create_object("Engine", car);
      const char* names[] = {"FL", "FR", "RL", "RR"};
      for (int i = 0; i < wheel_count; ++i) {
        aWheel wh;
        wh.wheelLocation = static_cast<aWheel::WheelLocation>(i);
        // Even indices are on the left and 0 and 1 are in front, which matches the names: index 2
        // gives (-0.8, 0.3, -1.2), the rear left corner.
        eng::Vec3 at{i % 2 ? 0.8f : -0.8f, 0.3f, i < 2 ? 1.2f : -1.2f};
        auto& wc_obj = w.create_object(std::string("WC ") + names[i], car);
        wc_obj.transform().set_local_position(at);
        wh.WheelCollider = wc_obj.add_component<eng::WheelCollider>().ref<eng::WheelCollider>();
        auto& hub_dummy = w.create_object(std::string("HubDummy ") + names[i], car);
        // The hub's mounting point shares the position of the wheel collider at the same corner.
        hub_dummy.transform().set_local_position(at);
        wh.HubDummy = hub_dummy.ref();
        keeper->Wheels.push_back(wh);
      }
      auto& engine_dummy = w.create_object("EngineDummy", car);
      engine_dummy.transform().set_local_position({0, 0.6f, 1.0f});
      keeper->Engine.EngineDummy = engine_dummy.ref();

      auto& preview = w.create_object("PreviewCamera");
      auto& pc = preview.add_component<eng::Camera>();
      preview.set_active(false);
      auto& dummy = w.create_object("PreviewPartDummy");
      // Placed 100 units up, far from the car, which stands near the origin.
      dummy.transform().set_position({0, 100, 0});
      auto& sounds = w.create_object("Sounds");
      auto sound = [&](const char* n) {
        auto& s = w.create_object(n, &sounds).add_component<SoundSource>();
        // The clip carries the name of its sound, and plays() counts by that name, so the names
        // must differ from one another.
        s.clip = eng::audio::make_clip(n, 0.5f);
        // A sound that played on its own at the start would spoil the counts that tests compare.
        s.play_on_awake = false;
        return &s;
      };
      error_sound = sound("error");
      mount_sound = sound("mount");
      unmount_sound = sound("unmount");
      buy_sound = sound("buy");

      cam = &w.create_object("Main Camera");
      cam->add_component<eng::Camera>();
      cam->add_component<CamControl>();
      // The references are filled in after the component is added, yet before any frame runs, so
      // they are complete when the component starts.
      core = &cam->add_component<CarConstructorCore>();
      core->ShopGO = shop->ref();
      core->GarageGO = garage->ref();
      core->CarsContainer = cars->ref();
      core->PreviewCamera = pc.ref<eng::Camera>();
      core->PreviewPartDummy = dummy.ref();
      core->ErrorSound = error_sound->ref<SoundSource>();
      core->MountSound = mount_sound->ref<SoundSource>();
      core->unMountSound = unmount_sound->ref<SoundSource>();
      core->Buy = buy_sound->ref<SoundSource>();
      core->Car = car->ref();
    });
  }

  // A part object under `parent` with a small mesh (so it can get a click collider).
  CarPart& make(eng::GameObject* parent, const PartDesc& s) {
    CarPart* out = nullptr;
    w.build([&] {
      auto& o = w.create_object(s.name, parent);
      eng::add_primitive(o, eng::PrimitiveType::Cube);
      auto& p = o.add_component<CarPart>();
      p.showedname = s.name;
      p.parttype = s.type;
      p.location = s.location;
      p.unMountable = true;
      switch (s.type) {
        case PT::BodyPart:
          p.bodyparttype = static_cast<BK>(s.kind);
          p.BodyType = s.family;
          break;
        case PT::EnginePart:
          p.engineparttype = static_cast<EK>(s.kind);
          p.EngineType = s.family;
          break;
        case PT::SuspensionPart:
          p.suspensionparttype = static_cast<SK>(s.kind);
          p.SuspensionType = s.family;
          break;
      }
      out = &p;
    });
    return *out;
  }

  // On the car, under its group root (engine parts under `block` when given).
  CarPart& on_car(const PartDesc& s, CarPart* under = nullptr) {
    // A given parent wins over the group root for any type of part. complete_car uses this to hang
    // disks on hubs as well as engine parts on the block.
    eng::GameObject* root = s.type == PT::BodyPart ? body_root : s.type == PT::EnginePart ? engine_root : susp_root;
    return make(under ? &under->game_object() : root, s);
  }
  // In the garage, switched off, and in the garage list once the garage runs.
  CarPart& in_garage(const PartDesc& s) {
    CarPart& p = make(garage, s);
    // Switched off after creation, as a part lying in the garage is not shown.
    p.game_object().set_active(false);
    // Once the garage is running its list has to be rebuilt to take in the new part, or mount()
    // would not find it.
    if (core->started()) core->CreateList();
    return p;
  }
  // A part for sale under the shop object. Unlike a garage part it stays switched on, and no list
  // is rebuilt.
  CarPart& template_(const PartDesc& s, int price = 0) {
    CarPart& p = make(shop, s);
    p.Price = price;
    return p;
  }

  // Runs the first frame, in which the components start. Place the parts that should be there from
  // the beginning before this call.
  void start() { phone.frame(); }

  // How often a clip has played so far.
  int plays(const SoundSource* s) { return eng::audio::AudioSystem::of(w).recorder()->play_count(s->clip->name); }

  // Compares addresses, so two parts with the same name are still told apart. Gives -1 when the
  // part is not listed.
  int list_index(const CarPart& p) const {
    for (std::size_t i = 0; i < core->InactiveCarParts.size(); ++i)
      if (core->InactiveCarParts[i].get() == &p) return static_cast<int>(i);
    return -1;
  }
  void mount(CarPart& p) {
    // MountPart needs the part's current position in the list, so it is looked up right before the
    // call and not kept by the test.
    int i = list_index(p);
    // Stops this helper alone when the part is missing; the test goes on with nothing mounted.
    ASSERT_GE(i, 0) << p.showedname << " is not in the garage list";
    core->MountPart(p, true, i);
  }
  bool mounted(const CarPart& p) const {
    // Both conditions count: a part in the garage is not below the car, and a part on the car that
    // is switched off, itself or through a parent, is not mounted.
    return p.game_object().active_in_hierarchy() && p.transform().is_child_of(car->transform());
  }
  bool in_list(const CarPart& p) const { return list_index(p) >= 0; }

  // Everything the three checks ask for: per corner a hub carrying absorber, disk and
  // wheel; the beam axle; a block with the twelve required kinds; seat and steering wheel.
  struct Complete {
    // Pointers to the parts that tests tend to take off again. Those that were not requested from
    // complete_car stay null.
    CarPart* block = nullptr;
    CarPart* hub_fl = nullptr;
    CarPart* hub_rr = nullptr;
    CarPart* beam_axle = nullptr;
    CarPart* seat = nullptr;
    CarPart* steering_wheel = nullptr;
    CarPart* camshaft = nullptr;
    CarPart* timing_belt = nullptr;
  };
  Complete complete_car(bool with_beam_axle = true, bool with_body = true) {
    Complete c;
    const char* corner[] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
      auto loc = static_cast<Loc>(i);
      std::string n = corner[i];
      CarPart& hub = on_car(susp("Hub " + n, SK::Hub, loc));
      on_car(susp("Absorber " + n, SK::Absorber, loc), &hub);
      CarPart& disk = on_car(susp("Disk " + n, SK::BrakeDisk, loc), &hub);
      on_car(susp("Wheel " + n, SK::Wheel, loc), &disk);
      if (i == 0) c.hub_fl = &hub;
      if (i == 3) c.hub_rr = &hub;
    }
    if (with_beam_axle) c.beam_axle = &on_car(susp("Beam axle", SK::BeamAxle, Loc::RearLeft));
    c.block = &on_car(eng_part("Block I4", EK::EngineBlock));
    for (EK k :
         {EK::CylinderHead, EK::CylinderHeadCover, EK::Camshaft, EK::Pistons, EK::Crankshaft, EK::Carburetor,
          EK::IntakeManifold, EK::TimingBelt, EK::IgnitionSystem, EK::CamshaftBearingBridge, EK::OilPan, EK::GearBox}) {
      CarPart& p = on_car(eng_part(std::string(name_of(k)) + " I4", k), c.block);
      if (k == EK::Camshaft) c.camshaft = &p;
      if (k == EK::TimingBelt) c.timing_belt = &p;
    }
    if (with_body) {
      c.seat = &on_car(body("Seat", BK::DriverSeat));
      c.steering_wheel = &on_car(body("Steering wheel", BK::SteeringWheel));
    }
    return c;
  }
};

// GoogleTest builds a new object for each test, so no parts, log lines or play counts carry over.
// It has four wheels and has not run a frame yet; the test calls start() itself.
class Garage : public ::testing::Test, public GarageWorld {};

}  // namespace hw::game::workshop::testing
