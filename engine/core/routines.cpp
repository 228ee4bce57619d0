#include "engine/core/routines.hpp"

#include <algorithm>

#include "engine/core/async_operation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"

namespace hw::engine {

// A null operation counts as done, so the routine simply continues on a later frame.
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
  by_object_[owner.game_object().id()].push_back(id);
  ++indexed_;
  // The body runs at once up to its first wait. Nothing is swept while it runs, so the
  // entry keeps its index even if the body starts routines of its own.
  std::size_t index = entries_.size() - 1;
  entries_[index].running = true;
  ++resuming_;
  h.resume();
  --resuming_;
  Entry& e = entries_[index];
  e.running = false;
  if (e.handle.done() || e.stop_requested) {
    e.handle.destroy();
    e.handle = {};
  }
  sweep();
  return id;
}

void Routines::stop_entry(Entry& e) {
  if (!e.handle) return;
  if (e.running) {
    e.stop_requested = true;  // it is on the stack: destroyed when it suspends
  } else {
    e.handle.destroy();
    e.handle = {};
  }
}

Routines::Entry* Routines::entry(RoutineId id) {
  // Ids grow and sweeping keeps the order, so the entries are sorted by id.
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, RoutineId v) { return e.id < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

void Routines::stop(RoutineId id) {
  if (Entry* e = entry(id)) stop_entry(*e);
}

void Routines::stop_all(const Component& owner) {
  for (auto& e : entries_)
    if (e.handle && e.owner.get() == &owner) stop_entry(e);
}

void Routines::stop_for_object(std::uint64_t object_id) {
  // By index: a scene switch stops every object's routines, and a walk over all routines
  // per object would make that quadratic.
  if (by_object_.empty()) return;
  auto it = by_object_.find(object_id);
  if (it == by_object_.end()) return;
  std::vector<RoutineId> ids = std::move(it->second);
  by_object_.erase(it);
  indexed_ -= ids.size();
  for (RoutineId id : ids)
    if (Entry* e = entry(id)) stop_entry(*e);
}

bool Routines::running(RoutineId id) const {
  Entry* e = const_cast<Routines*>(this)->entry(id);
  return e && e->handle && !e->stop_requested;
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
  // Each routine present at the start of the pass is looked at once, by index: nothing is
  // removed until the pass is over, so indices hold while bodies start or stop routines.
  // Routines started during the pass wait for the next one.
  ++resuming_;
  for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
    Entry& e = entries_[i];
    if (!e.handle) continue;
    Component* owner = e.owner.get();
    if (!owner || owner->destroyed() || !owner->game_object().active_in_hierarchy()) {
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    if (!ready(e, end_of_frame)) continue;
    e.running = true;
    Routine::Handle h = e.handle;
    h.resume();
    Entry& after = entries_[i];  // the vector may have grown
    after.running = false;
    if (h.done() || after.stop_requested) {
      h.destroy();
      after.handle = {};
    }
  }
  --resuming_;
  sweep();
}

void Routines::resume_frame() { run_pass(false); }
void Routines::resume_end_of_frame() { run_pass(true); }

void Routines::sweep() {
  if (resuming_ > 0) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.handle && !e.running; });
  // Finished routines leave their ids in the object index; rebuild it once they outnumber
  // the live ones, so it stays in proportion to what runs.
  if (indexed_ > 2 * entries_.size() + 64) {
    by_object_.clear();
    for (const Entry& e : entries_) by_object_[e.object_id].push_back(e.id);
    indexed_ = entries_.size();
  }
}

}  // namespace hw::engine
