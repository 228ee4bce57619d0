#pragma once
// A service that takes part in the world's frame (network client, physics, interface,
// audio, drawing). Systems run in the order they were added.
namespace hw::engine {

class World;
class GameObject;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // 1. After input is sampled: service the network client, deliver its callbacks.
  virtual void frame_begin(World&) {}
  // 2. Once per fixed step, after every component's fixed_update: step the simulation
  //    and deliver trigger and collision notices.
  virtual void physics_step(World&, float dt_s) {}
  // 3. After the late step.
  virtual void frame_late(World&) {}
  // 4. Outgoing state streams, drawing, interface passes.
  virtual void send(World&) {}
  virtual void draw(World&) {}
  virtual void interface_passes(World&) {}
  // 5. After destroyed objects are gone.
  virtual void frame_end(World&) {}
  // An object is about to be removed from the world (drop bodies, agents, sources).
  virtual void object_removed(GameObject&) {}
};

}  // namespace hw::engine
