#include "engine/ai/crowd.hpp"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_surface.hpp"

namespace hw::engine {

namespace {
const float kFindExtents[3] = {2.0f, 4.0f, 2.0f};

}  // namespace

dtCrowdAgentParams to_detour(const CrowdAgentParams& p) {
  dtCrowdAgentParams d{};
  d.radius = p.radius;
  d.height = p.height;
  d.maxAcceleration = p.max_acceleration;
  d.maxSpeed = p.max_speed;
  d.collisionQueryRange = p.radius * 12.0f;
  d.pathOptimizationRange = p.radius * 30.0f;
  d.separationWeight = p.separation;
  d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION |
                  DT_CROWD_OBSTACLE_AVOIDANCE;
  d.obstacleAvoidanceType = 1;
  d.queryFilterType = 0;
  return d;
}

void AiCrowd::Deleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

AiCrowd::AiCrowd() = default;
AiCrowd::~AiCrowd() = default;

AiCrowd& AiCrowd::of(World& world) { return world.shared<AiCrowd>(); }

bool AiCrowd::ensure(World& world) {
  NavSurface& surface = NavSurface::of(world);
  if (!surface.baked() || !surface.query()) {
    crowd_.reset();
    mesh_ = nullptr;
    return false;
  }
  const dtNavMesh* mesh = surface.query()->getAttachedNavMesh();
  if (crowd_ && mesh == mesh_) return true;
  // A new surface: a fresh crowd, with every agent put back where it stood.
  std::vector<Vec3> at(slots_.size(), Vec3(0));
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].used && crowd_) at[i] = position(static_cast<int>(i));
  crowd_.reset(dtAllocCrowd());
  mesh_ = mesh;
  if (!crowd_->init(kMaxAgents, 2.0f, const_cast<dtNavMesh*>(mesh))) {
    world.log().error(logcat::ai, "AI crowd: Detour could not set up the crowd");
    crowd_.reset();
    mesh_ = nullptr;
    return false;
  }
  dtQueryFilter* filter = crowd_->getEditableFilter(0);
  filter->setIncludeFlags(surface.filter().getIncludeFlags());
  filter->setExcludeFlags(surface.filter().getExcludeFlags());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.used) continue;
    dtCrowdAgentParams p = to_detour(s.params);
    s.index = crowd_->addAgent(&at[i].x, &p);
    if (s.index >= 0 && s.has_target) move_to(world, static_cast<int>(i), s.target);
  }
  return true;
}

std::optional<int> AiCrowd::add(World& world, const Vec3& position, const CrowdAgentParams& params) {
  if (!ensure(world)) return std::nullopt;
  auto hit = NavSurface::of(world).sample_position(position, 4.0f);
  if (!hit) return std::nullopt;
  dtCrowdAgentParams p = to_detour(params);
  int index = crowd_->addAgent(&hit->position.x, &p);
  if (index < 0) return std::nullopt;
  std::size_t handle = 0;
  while (handle < slots_.size() && slots_[handle].used) ++handle;
  if (handle == slots_.size()) slots_.emplace_back();
  slots_[handle] = Slot{true, index, params, Vec3(0), false};
  return static_cast<int>(handle);
}

void AiCrowd::remove(int handle) {
  if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !slots_[handle].used) return;
  if (crowd_ && slots_[handle].index >= 0) crowd_->removeAgent(slots_[handle].index);
  slots_[handle] = Slot{};
}

void AiCrowd::set_params(int handle, const CrowdAgentParams& params) {
  if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !slots_[handle].used) return;
  Slot& s = slots_[handle];
  s.params = params;
  if (!crowd_ || s.index < 0) return;
  dtCrowdAgentParams p = to_detour(params);
  crowd_->updateAgentParameters(s.index, &p);
}

bool AiCrowd::move_to(World& world, int handle, const Vec3& target) {
  if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !slots_[handle].used) return false;
  if (!ensure(world)) return false;
  Slot& s = slots_[handle];
  if (s.index < 0) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  const dtQueryFilter* filter = crowd_->getFilter(0);
  if (dtStatusFailed(crowd_->getNavMeshQuery()->findNearestPoly(&target.x, kFindExtents, filter, &ref, nearest)) ||
      !ref)
    return false;
  s.target = Vec3(nearest[0], nearest[1], nearest[2]);
  s.has_target = true;
  return crowd_->requestMoveTarget(s.index, ref, nearest);
}

void AiCrowd::stop(int handle) {
  if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !slots_[handle].used) return;
  Slot& s = slots_[handle];
  s.has_target = false;
  if (crowd_ && s.index >= 0) crowd_->resetMoveTarget(s.index);
}

bool AiCrowd::teleport(World& world, int handle, const Vec3& position) {
  if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !slots_[handle].used) return false;
  if (!ensure(world)) return false;
  auto hit = NavSurface::of(world).sample_position(position, 4.0f);
  if (!hit) return false;
  Slot& s = slots_[handle];
  if (s.index >= 0) crowd_->removeAgent(s.index);
  dtCrowdAgentParams p = to_detour(s.params);
  s.index = crowd_->addAgent(&hit->position.x, &p);
  s.has_target = false;
  return s.index >= 0;
}

Vec3 AiCrowd::position(int handle) const {
  if (!crowd_ || handle < 0 || handle >= static_cast<int>(slots_.size()) || slots_[handle].index < 0) return Vec3(0);
  const dtCrowdAgent* a = crowd_->getAgent(slots_[handle].index);
  return a ? Vec3(a->npos[0], a->npos[1], a->npos[2]) : Vec3(0);
}

Vec3 AiCrowd::velocity(int handle) const {
  if (!crowd_ || handle < 0 || handle >= static_cast<int>(slots_.size()) || slots_[handle].index < 0) return Vec3(0);
  const dtCrowdAgent* a = crowd_->getAgent(slots_[handle].index);
  return a ? Vec3(a->vel[0], a->vel[1], a->vel[2]) : Vec3(0);
}

float AiCrowd::remaining_distance(int handle) const {
  if (!crowd_ || handle < 0 || handle >= static_cast<int>(slots_.size())) return 0;
  const Slot& s = slots_[handle];
  if (!s.used || s.index < 0 || !s.has_target) return 0;
  const dtCrowdAgent* a = crowd_->getAgent(s.index);
  if (!a) return 0;
  Vec3 at(a->npos[0], a->npos[1], a->npos[2]);
  float d = 0;
  for (int i = 0; i < a->ncorners; ++i) {
    Vec3 c(a->cornerVerts[i * 3], a->cornerVerts[i * 3 + 1], a->cornerVerts[i * 3 + 2]);
    d += glm::length(Vec3(c.x - at.x, 0, c.z - at.z));
    at = c;
  }
  // The corners end short of the target on long corridors: the straight rest counts.
  d += glm::length(Vec3(s.target.x - at.x, 0, s.target.z - at.z));
  return d;
}

bool AiCrowd::has_target(int handle) const {
  return handle >= 0 && handle < static_cast<int>(slots_.size()) && slots_[handle].has_target;
}

int AiCrowd::agent_count() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.used;
  return n;
}

void AiCrowd::step_once_per_frame(World& world) {
  std::uint64_t frame = world.time().frame_count();
  if (frame == stepped_frame_) return;
  stepped_frame_ = frame;
  step(world, world.time().delta_time());
}

void AiCrowd::step(World& world, float dt_s) {
  if (dt_s <= 0 || !ensure(world)) return;
  crowd_->update(dt_s, nullptr);
  ++steps_;
}

}  // namespace hw::engine
