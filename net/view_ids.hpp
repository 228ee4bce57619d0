#pragma once
// How view ids are shared out. Client and server both read them, so they live here once.
//
// Scene objects take ids 1 .. kMaxSceneViewId from the scene builder, in a fixed order, and
// belong to the room's master. Each actor owns the range actor * kViewIdsPerActor + 1 ..
// actor * kViewIdsPerActor + kMaxSceneViewId for what it instantiates; a multiple of
// kViewIdsPerActor is no one's id.
#include <cstdint>

namespace hw::net {

inline constexpr int kViewIdsPerActor = 1000;
inline constexpr int kMaxSceneViewId = kViewIdsPerActor - 1;

constexpr bool is_scene_view_id(std::int64_t view_id) { return view_id >= 1 && view_id <= kMaxSceneViewId; }
// True when `view_id` lies in `actor`'s own range.
constexpr bool is_actor_view_id(std::int64_t view_id, std::int64_t actor) {
  return view_id / kViewIdsPerActor == actor && view_id % kViewIdsPerActor != 0;
}

}  // namespace hw::net
