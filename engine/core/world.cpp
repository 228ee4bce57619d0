#include "engine/core/world.hpp"

#include <algorithm>

namespace hw::engine {

World::World(WorldSettings settings)
    : settings_(std::move(settings)), routines_(time_), templates_(*this), scenes_(*this) {
  time_.fixed_delta_time_ = settings_.fixed_step_s > 0 ? settings_.fixed_step_s : 0.02f;
  if (!settings_.prefs_path.empty()) {
    auto opened = PrefsStore::open(settings_.prefs_path, log_);
    if (opened) {
      prefs_ = std::move(*opened);
    } else {
      prefs_open_error_ = opened.error();
      log_.error(logcat::prefs, "Preferences kept in memory only: " + opened.error());
    }
  }
}

World::~World() {
  flush_prefs();
  // Systems go first: they may hold handles into objects but never own them. Last slot
  // first, the reverse of the frame order.
  for (auto& o : objects_)
    if (!o->removed_) each_system([&](WorldSystem& s) { s.object_removed(*o); });
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) it->system.reset();
  objects_.clear();
}

GameObject& World::create_object(std::string name, GameObject* parent) {
  auto obj = pools_.make<GameObject>(*this, next_id(), std::move(name));
  GameObject& ref = *obj;
  ref.alive_ = pools_.make_token();
  ref.scene_index_ = current_scene_build_;
  objects_.push_back(std::move(obj));  // ids grow, so the list stays sorted by id
  if (parent) ref.transform().set_parent(&parent->transform(), false);
  return ref;
}

void World::build(const std::function<void()>& fn) {
  ++build_depth_;
  build_starts_.push_back(awaiting_creation_.size());
  fn();
  std::size_t first = build_starts_.back();
  build_starts_.pop_back();
  --build_depth_;
  // An inner scope within fn() leaves the depth above 0, so its hooks wait for the outermost one.
  // A scope opened by a hook starts from depth 0 again: with three components listed it runs from
  // index 3, and the outer loop later skips those as already created.
  if (build_depth_ == 0) {
    // Hooks run in creation order; hooks that build more objects add to the list. A
    // scope opened by a hook of this flush runs its own components at once but leaves
    // the list alone: clearing it would drop the outer flush's remaining hooks. The
    // marker on build_starts_ tells such a nested scope that a flush is under way.
    const bool nested = !build_starts_.empty();
    build_starts_.push_back(first);
    for (std::size_t i = first; i < awaiting_creation_.size(); ++i) {
      Component* c = awaiting_creation_[i].get();
      // Checked at each entry's turn, since an earlier hook may have destroyed or created this
      // component.
      if (!c || c->created() || c->destroyed() || c->destroy_pending_) continue;
      GameObject& o = c->game_object();
      if (!o.active_in_hierarchy() || o.destroy_pending()) continue;
      c->run_created();
      if (c->enabled() && o.active_in_hierarchy()) c->run_enabled();
    }
    build_starts_.pop_back();
    if (!nested) awaiting_creation_.clear();
  }
}

void World::register_component(Component& c) {
  components_.push_back(&c);
  step_lists_dirty_ = true;
  if (building()) awaiting_creation_.push_back(c.ref());
}

void World::queue_start(Component& c) {
  if (c.start_queued_) return;
  c.start_queued_ = true;
  start_queue_.push_back(c.ref());
}

void World::run_pending_starts() {
  // Starts may enable more components; loop until the queue is quiet.
  while (!start_queue_.empty()) {
    // Swapped out first: run_first_active() may lead to queue_start(), and a push would invalidate
    // a loop over start_queue_ itself.
    std::vector<Ref<Component>> batch;
    batch.swap(start_queue_);
    for (auto& r : batch)
      if (Component* c = r.get()) c->run_first_active();
  }
}

GameObject* World::find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->removed_ && o->active_in_hierarchy() && o->name() == name) return o.get();
  return nullptr;
}

GameObject* World::find_with_tag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->removed_ && o->active_in_hierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->removed_ && o->active_in_hierarchy() && o->tag() == tag) out.push_back(o.get());
  return out;
}

GameObject* World::object_by_id(std::uint64_t id) const {
  auto it = std::lower_bound(objects_.begin(), objects_.end(), id,
                             [](const std::shared_ptr<GameObject>& o, std::uint64_t v) { return o->id() < v; });
  return it != objects_.end() && (*it)->id() == id && !(*it)->removed_ ? it->get() : nullptr;
}

std::vector<GameObject*> World::root_objects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->removed_ && !o->transform().parent()) out.push_back(o.get());
  return out;
}

void World::destroy(GameObject& object, float delay_s) {
  // Due on the scaled clock, so a time scale of 0 holds it back. Asked for at time 5 with a delay
  // of 2, the object goes at the end of the first frame whose time reaches 7.
  if (delay_s > 0) {
    timed_destroys_.push_back({time_.time() + delay_s, object.ref()});
    return;
  }
  if (object.destroy_pending_) return;
  // Marks the whole subtree but queues only its top: a later destroy() without delay on a
  // descendant returns at once, as destroy_hierarchy_now() takes it along.
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroy_pending_ = true;
    for (Transform* c : o.transform().children()) mark(c->game_object());
  };
  mark(object);
  destroy_queue_.push_back(object.ref());
}

void World::destroy(Component& component) {
  if (component.destroy_pending_ || component.destroyed()) return;
  component.destroy_pending_ = true;
  component_destroy_queue_.push_back(component.ref());
}

void World::dont_destroy_on_load(GameObject& object) {
  if (object.transform().parent()) {
    log_.warning(logcat::scenes, "Only root objects can be kept across scene loads: " + object.name());
    return;
  }
  object.persistent_ = true;
}

void World::destroy_hierarchy_now(GameObject& root) {
  ++flush_depth_;
  if (root.transform().children().empty()) {
    // The common case, a scene's many childless roots: no lists to make.
    root.destroy_pending_ = true;
    routines_.stop_for_object(root.id());
    for (std::size_t i = 0; i < root.components_.size(); ++i) root.components_[i]->run_disabled();
    for (std::size_t i = 0; i < root.components_.size(); ++i) root.components_[i]->run_destroyed();
    // A hook may have given it children after all; they go with it, as below.
    if (root.transform().children().empty()) {
      remove_object_now(root, true);
      --flush_depth_;
      return;
    }
  }
  // Depth first, parents before their children, in sibling order.
  std::vector<GameObject*> order, stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    const auto& children = o->transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->game_object());
  }
  for (GameObject* o : order) {
    o->destroy_pending_ = true;
    routines_.stop_for_object(o->id());
    for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->run_disabled();
  }
  for (GameObject* o : order)
    for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->run_destroyed();
  // Children first, so each parent is still there while its children go. Only the root
  // leaves a parent's list of children: the others' parents go with them.
  for (auto it = order.rbegin(); it != order.rend(); ++it) remove_object_now(**it, *it == &root);
  --flush_depth_;
}

void World::remove_object_now(GameObject& o, bool detach) {
  each_system([&](WorldSystem& s) { s.object_removed(o); });
  if (detach) o.transform().detach_from_parent();
  else o.transform().parent_ = nullptr;
  for (Transform* c : o.transform().children()) c->parent_ = nullptr;  // already removed
  o.transform().children_.clear();
  // Every Ref to the object and its components reads empty from here on. The memory
  // stays until the flush compacts the lists (one pass, not a search per object), so the
  // lists may point at it until then; lookups skip removed objects and destroyed components.
  o.removed_ = true;
  ++removed_objects_;
  o.alive_.reset();
  for (auto& c : o.components_) c->alive_.reset();
  objects_dirty_ = true;
  components_dirty_ = true;
  step_lists_dirty_ = true;
}

void World::compact_after_removal() {
  if (flush_depth_ > 0) return;
  if (components_dirty_) {
    std::erase_if(components_, [](Component* c) { return c->destroyed(); });
    components_dirty_ = false;
  }
  std::vector<std::shared_ptr<GameObject>> gone;
  if (objects_dirty_) {
    gone.reserve(removed_objects_);
    auto keep = objects_.begin();
    for (auto& p : objects_) {
      if (p->removed_) gone.push_back(std::move(p));
      else *keep++ = std::move(p);
    }
    objects_.erase(keep, objects_.end());
    removed_objects_ = 0;
    objects_dirty_ = false;
  }
  // Freed here, with the lists already whole again: their destructors may look around.
  dying_components_.clear();
  gone.clear();
}

void World::remove_destroyed() {
  ++flush_depth_;
  // Destroy hooks may destroy more; bounded so a hook that always re-destroys cannot hang.
  for (int round = 0; round < 64 && (!destroy_queue_.empty() || !component_destroy_queue_.empty()); ++round) {
    std::vector<Ref<Component>> comps;
    comps.swap(component_destroy_queue_);
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c || c->destroyed()) continue;
      GameObject& o = c->game_object();
      if (o.destroy_pending()) continue;  // goes with its object
      c->run_destroyed();
      components_dirty_ = true;
      step_lists_dirty_ = true;
      auto pos = std::find_if(o.components_.begin(), o.components_.end(),
                              [c](const std::shared_ptr<Component>& p) { return p.get() == c; });
      if (pos != o.components_.end()) {
        c->alive_.reset();
        dying_components_.push_back(std::move(*pos));
        o.components_.erase(pos);
      }
    }
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroy_queue_);
    for (auto& r : objs)
      if (GameObject* o = r.get()) destroy_hierarchy_now(*o);
  }
  --flush_depth_;
  compact_after_removal();
}

void World::destroy_scene_objects() {
  // Raw pointers are safe here: nothing is freed until the outermost removal compacts.
  ++flush_depth_;
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (!o->removed_ && !o->transform().parent() && !o->persistent()) roots.push_back(o.get());
  for (GameObject* o : roots)
    if (!o->removed_) destroy_hierarchy_now(*o);
  --flush_depth_;
  remove_destroyed();
}

void World::notify_scene_loaded(int index) {
  scenes_.scene_loaded().emit(index);
  // Counted after the signal: components its listeners add are included, those added by
  // on_scene_loaded() are not.
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->is_active_and_enabled()) c->on_scene_loaded(index);
  }
}

// The frame. Every phase that calls systems calls them in slot order (world_system.hpp):
// network, interface events, physics, navigation, immediate-mode interface, audio.
//
//   1. clock; input sampled; frame_begin: the network client delivers what arrived
//      (callbacks, remote calls, streams, instantiations), then pointer events on interface
//      elements, then pointer notices on colliders
//   2. pending first-active hooks; fixed steps by accumulator (0.02 s): fixed_update of
//      components, then physics_step (the simulation, trigger and collision notices)
//   3. update of components; due delayed calls; routines; late_update; frame_late (audio
//      follows its sources and listener)
//   4. send (outgoing state streams), draw, interface_passes (immediate-mode interface);
//      end-of-frame routines
//   5. timed destroys due; destroyed objects removed (hooks, then one compaction of the
//      lists); a requested scene switch; preferences persisted when dirty; frame_end
void World::step(float frame_time_s) {
  float dt = std::clamp(frame_time_s, 0.0f, time_.maximum_delta_time_s);

  // 1. The clock, input and the network client: everything this frame reads is in place.
  time_.unscaled_delta_time_ = dt;
  time_.unscaled_time_ += dt;
  time_.delta_time_ = dt * time_.time_scale_;
  time_.time_ += time_.delta_time_;
  ++time_.frame_count_;
  input_.sample();
  each_system([&](WorldSystem& s) { s.frame_begin(*this); });

  // 2. Fixed steps, by accumulator, so physics runs the same at any frame rate.
  run_pending_starts();
  time_.fixed_accumulator_ += time_.delta_time_;
  const double fixed = time_.fixed_delta_time_;
  while (time_.fixed_accumulator_ + 1e-9 >= fixed) {
    time_.fixed_accumulator_ -= fixed;
    time_.fixed_time_ += fixed;
    time_.in_fixed_step_ = true;
    refresh_step_lists();
    for (std::size_t i = 0, n = fixed_list_.size(); i < n; ++i) {
      Component* c = fixed_list_[i];
      if (c->steps(Component::kSkipFixed)) c->fixed_update();
    }
    each_system([&](WorldSystem& s) { s.physics_step(*this, time_.fixed_delta_time_); });
    time_.in_fixed_step_ = false;
    run_pending_starts();
  }

  // 3. Frame steps, then what was scheduled for this frame, then the late step.
  run_pending_starts();
  refresh_step_lists();
  for (std::size_t i = 0, n = update_list_.size(); i < n; ++i) {
    Component* c = update_list_[i];
    if (c->steps(Component::kSkipUpdate)) c->update();
  }
  delayed_.flush(time_.time_);
  routines_.resume_frame();
  refresh_step_lists();
  for (std::size_t i = 0, n = late_list_.size(); i < n; ++i) {
    Component* c = late_list_[i];
    if (c->steps(Component::kSkipLate)) c->late_update();
  }
  each_system([&](WorldSystem& s) { s.frame_late(*this); });

  // 4. Out to the network, the screen and the interface; then end-of-frame routines.
  each_system([&](WorldSystem& s) { s.send(*this); });
  each_system([&](WorldSystem& s) { s.draw(*this); });
  each_system([&](WorldSystem& s) { s.interface_passes(*this); });
  routines_.resume_end_of_frame();

  // 5. What was destroyed goes; a requested scene switches; settings reach the disk.
  for (std::size_t i = 0; i < timed_destroys_.size();) {
    if (timed_destroys_[i].due <= time_.time_) {
      Ref<GameObject> target = timed_destroys_[i].target;
      timed_destroys_.erase(timed_destroys_.begin() + static_cast<std::ptrdiff_t>(i));
      if (GameObject* o = target.get()) destroy(*o);
    } else {
      ++i;
    }
  }
  remove_destroyed();
  scenes_.end_of_frame();
  if (prefs_.dirty()) flush_prefs();
  each_system([&](WorldSystem& s) { s.frame_end(*this); });
}

void World::refresh_step_lists() {
  if (!step_lists_dirty_) return;
  step_lists_dirty_ = false;
  update_list_.clear();
  fixed_list_.clear();
  late_list_.clear();
  for (Component* c : components_) {
    if (c->destroyed()) continue;
    if (!(c->step_bits_ & Component::kSkipUpdate)) update_list_.push_back(c);
    if (!(c->step_bits_ & Component::kSkipFixed)) fixed_list_.push_back(c);
    if (!(c->step_bits_ & Component::kSkipLate)) late_list_.push_back(c);
  }
}

void World::run_for(double seconds, float frame_time_s) {
  // Without a positive frame time the loop would never reach its target. It counts unscaled time,
  // so a time scale of 0 does not hold it, and it may overshoot: 1 s in 0.3 s frames takes four
  // steps, or 1.2 s.
  if (frame_time_s <= 0) return;
  double target = time_.unscaled_time_ + seconds - 1e-9;
  while (time_.unscaled_time_ < target) step(frame_time_s);
}

void World::run_frames(int frames, float frame_time_s) {
  for (int i = 0; i < frames; ++i) step(frame_time_s);
}

void World::flush_prefs() {
  if (!prefs_.dirty()) return;
  auto r = prefs_.persist();
  if (!r && !prefs_write_failed_) {
    prefs_write_failed_ = true;  // logged once; the store stays dirty and retries
    log_.error(logcat::prefs, "Could not save preferences: " + r.error());
  } else if (r) {
    prefs_write_failed_ = false;
  }
}

void World::call_gui_passes(int passes) {
  for (int p = 0; p < passes; ++p) {
    // Counted anew for each pass: a component added during one pass is first reached in the next.
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
      Component* c = components_[i];
      if (c && c->runs_steps()) c->on_gui();
    }
  }
}

}  // namespace hw::engine
