#include "engine/core/routines.hpp"

#include <algorithm>

#include "engine/core/async_operation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"

namespace hw::engine {

WaitUntil wait_for(std::shared_ptr<AsyncOperation> op) {
  // Moved, not copied: see the note on wait_until.
  return {[op = std::move(op)] { return !op || op->is_done(); }};
}

Routines::~Routines() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineId Routines::start(Component& owner, Routine routine) {
  if (!routine.valid()) return 0;
  if (!owner.game_object().active_in_hierarchy()) {
    owner.world().log().warning(logcat::routines,
                                "Routine not started: " + owner.game_object().name() + " is inactive");
    return 0;
  }
  Routine::Handle h = routine.release();
  const Time* t = &time_;
  h.promise().now = [t] { return t->time(); };
  h.promise().frame = [t] { return t->frame_count(); };
  RoutineId id = ++next_id_;
  entries_.push_back(Entry{id, owner.ref(), owner.game_object().id(), h});
  // The body runs at once up to its first wait.
  std::size_t index = entries_.size() - 1;
  entries_[index].running = true;
  h.resume();
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  if (it != entries_.end()) {
    it->running = false;
    if (it->handle.done() || it->stop_requested) {
      it->handle.destroy();
      it->handle = {};
    }
  }
  sweep();
  return id;
}

void Routines::stop(RoutineId id) {
  for (auto& e : entries_)
    if (e.id == id && e.handle) {
      if (e.running) {
        e.stop_requested = true;
      } else {
        e.handle.destroy();
        e.handle = {};
      }
    }
}

void Routines::stop_all(const Component& owner) {
  for (auto& e : entries_)
    if (e.handle && e.owner.get() == &owner) stop(e.id);
}

void Routines::stop_for_object(std::uint64_t object_id) {
  for (auto& e : entries_)
    if (e.handle && e.object_id == object_id) stop(e.id);
}

bool Routines::running(RoutineId id) const {
  for (auto& e : entries_)
    if (e.id == id) return e.handle && !e.stop_requested;
  return false;
}

bool Routines::ready(const Entry& e, bool end_of_frame) const {
  const Routine::Wait& w = e.handle.promise().wait;
  std::uint64_t frame = time_.frame_count();
  switch (w.kind) {
    case WaitKind::EndOfFrame: return end_of_frame;
    case WaitKind::None:
    case WaitKind::NextFrame: return !end_of_frame && frame > w.since_frame;
    case WaitKind::Seconds: return !end_of_frame && frame > w.since_frame && time_.time() >= w.due_time;
    case WaitKind::Until: return !end_of_frame && frame > w.since_frame && (!w.predicate || w.predicate());
  }
  return false;
}

void Routines::run_pass(bool end_of_frame) {
  // Each routine present at the start of the pass is looked at once; routines started
  // during the pass wait for the next one.
  std::vector<RoutineId> ids;
  ids.reserve(entries_.size());
  for (auto& e : entries_) ids.push_back(e.id);
  for (RoutineId id : ids) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end() || !it->handle) continue;
    Component* owner = it->owner.get();
    if (!owner || owner->destroyed() || !owner->game_object().active_in_hierarchy()) {
      it->handle.destroy();
      it->handle = {};
      continue;
    }
    if (!ready(*it, end_of_frame)) continue;
    it->running = true;
    Routine::Handle h = it->handle;
    h.resume();
    it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) continue;
    it->running = false;
    if (h.done() || it->stop_requested) {
      h.destroy();
      it->handle = {};
    }
  }
  sweep();
}

void Routines::resume_frame() { run_pass(false); }
void Routines::resume_end_of_frame() { run_pass(true); }

void Routines::sweep() {
  std::erase_if(entries_, [](const Entry& e) { return !e.handle && !e.running; });
}

}  // namespace hw::engine
