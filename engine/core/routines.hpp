#pragma once
// The world's routine scheduler (see routine.hpp for writing routines).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace hw::engine {

class Component;
class Time;

class Routines {
 public:
  explicit Routines(const Time& time) : time_(time) {}
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  RoutineId start(Component& owner, Routine routine);
  void stop(RoutineId id);
  void stop_all(const Component& owner);
  // Stops every routine of the components on this object (deactivation, destroy).
  void stop_for_object(std::uint64_t object_id);
  bool running(RoutineId id) const;

  // Resumes routines whose wait (seconds, next frame, predicate) is over.
  void resume_frame();
  // Resumes routines waiting for the end of the frame.
  void resume_end_of_frame();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    RoutineId id;
    Ref<Component> owner;
    std::uint64_t object_id;
    Routine::Handle handle;
    bool stop_requested = false;
    bool running = false;
  };
  void stop_entry(Entry& e);
  Entry* entry(RoutineId id);
  void sweep();
  bool ready(const Entry& e, bool end_of_frame) const;
  void run_pass(bool end_of_frame);

  const Time& time_;
  std::vector<Entry> entries_;
  RoutineId next_id_ = 0;
  int resuming_ = 0;
  // Ids of the routines started by each object's components; may name finished ones.
  std::unordered_map<std::uint64_t, std::vector<RoutineId>> by_object_;
  std::size_t indexed_ = 0;  // bodies running now: entries are not swept until they return
};

}  // namespace hw::engine
