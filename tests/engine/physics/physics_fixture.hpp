#pragma once
// Small builders for physics scenes in tests.
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace hw::test {

inline engine::GameObject& make_box(engine::World& w, const std::string& name, engine::Vec3 pos, engine::Vec3 size,
                                    bool trigger = false) {
  engine::GameObject* out = nullptr;
  w.build([&] {
    out = &w.create_object(name);
    out->transform().set_position(pos);
    auto& box = out->add_component<engine::BoxCollider>();
    box.size = size;
    box.set_trigger(trigger);
  });
  return *out;
}

inline engine::GameObject& make_ground(engine::World& w, float size = 200.0f) {
  // Centred half its thickness below zero, which puts the top face exactly at y = 0.
  return make_box(w, "Ground", {0, -0.5f, 0}, {size, 1, size});
}

// A sphere body; gravity as asked.
inline engine::Rigidbody& make_ball(engine::World& w, const std::string& name, engine::Vec3 pos, float radius = 0.5f,
                                    float mass = 1.0f, bool gravity = true) {
  engine::Rigidbody* rb = nullptr;
  w.build([&] {
    auto& o = w.create_object(name);
    o.transform().set_position(pos);
    o.add_component<engine::SphereCollider>().radius = radius;
    rb = &o.add_component<engine::Rigidbody>();
    rb->set_mass(mass);
    rb->set_use_gravity(gravity);
  });
  return *rb;
}

}  // namespace hw::test
