#pragma once
// AiCrowd: the world's DetourCrowd over its navigation surface. Every AI agent that the
// local client drives steers through it, so agents avoid each other and the walls with
// one shared update instead of one path query each.
//
// The crowd is stepped once per frame, lazily: the first agent that reads its result
// in a frame (late step) advances it by that frame's time. Nothing steps it on frames
// without agents. A rebaked surface makes a fresh crowd; agents are put back where they
// stood.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.hpp"

class dtCrowd;
class dtNavMesh;

struct dtCrowdAgentParams;

namespace hw::engine {

class World;

struct CrowdAgentParams {
  float radius = 0.4f;         // m
  float height = 2.0f;         // m
  float max_speed = 2.0f;      // m/s
  float max_acceleration = 8;  // m/s^2
  float separation = 2.0f;     // weight of keeping apart from neighbours
};

// The Detour parameters an agent of ours runs with; a bare dtCrowd given these (the AI
// benchmark's baseline) steers exactly as ours does.
dtCrowdAgentParams to_detour(const CrowdAgentParams& p);

class AiCrowd {
 public:
  static constexpr int kMaxAgents = 256;

  AiCrowd();
  ~AiCrowd();
  AiCrowd(const AiCrowd&) = delete;
  AiCrowd& operator=(const AiCrowd&) = delete;

  // The crowd of a world (its shared state).
  static AiCrowd& of(World& world);

  // A handle (>= 0), or nothing when there is no surface, the point is off it, or the
  // crowd is full.
  std::optional<int> add(World& world, const Vec3& position, const CrowdAgentParams& params);
  void remove(int handle);
  void set_params(int handle, const CrowdAgentParams& params);
  // False when the point has no surface near it.
  bool move_to(World& world, int handle, const Vec3& target);
  void stop(int handle);
  // Puts the agent at a surface point at once (drops its target).
  bool teleport(World& world, int handle, const Vec3& position);

  Vec3 position(int handle) const;
  Vec3 velocity(int handle) const;
  // Length of the straight rest of the way to the target (corners of the corridor).
  float remaining_distance(int handle) const;
  bool has_target(int handle) const;
  int agent_count() const;

  // Steps the crowd by the frame time unless it already stepped this frame.
  void step_once_per_frame(World& world);
  // Steps it now (benchmarks, tests).
  void step(World& world, float dt_s);
  std::uint64_t steps() const { return steps_; }
  dtCrowd* raw() { return crowd_.get(); }

 private:
  bool ensure(World& world);
  struct Slot {
    bool used = false;
    int index = -1;  // index in dtCrowd
    CrowdAgentParams params;
    Vec3 target{0};
    bool has_target = false;
  };
  struct Deleter {
    void operator()(dtCrowd* c) const;
  };
  std::unique_ptr<dtCrowd, Deleter> crowd_;
  const dtNavMesh* mesh_ = nullptr;
  std::vector<Slot> slots_;
  std::uint64_t stepped_frame_ = ~std::uint64_t{0};
  std::uint64_t steps_ = 0;
};

}  // namespace hw::engine
