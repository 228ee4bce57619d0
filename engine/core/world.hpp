#pragma once
// engine::World: everything one player's device runs — its objects, clock, input,
// preference store, services (physics, navigation, audio, network client) and the
// class-wide singletons of its components. A test makes several worlds to stand for
// several phones in one room.
//
// Frame order (step; written out beside World::step in world.cpp):
//   1. input sampled; systems' frame_begin (the network client delivers here)
//   2. fixed steps by accumulator: fixed_update of components, then systems' physics_step
//   3. update of components; due delayed calls; routines; late_update; systems' frame_late
//   4. systems' send, draw and interface passes; end-of-frame routines
//   5. destroyed objects removed; scene switch; preference store persisted when dirty
// Systems run in their fixed slots (world_system.hpp), never in the order they were made.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/core/assert.hpp"
#include "engine/core/delayed_calls.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/object_pools.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routines.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/templates.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world_system.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/prefs_store.hpp"

namespace hw::engine {

class GameObject;
class Component;

struct WorldSettings {
  std::string name = "world";
  // Preference file; empty keeps the store in memory only.
  std::string prefs_path;
  float fixed_step_s = 0.02f;
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const std::string& name() const { return settings_.name; }

  // ---- objects ----
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  // Runs `fn`; hooks of objects and components it creates run when it returns, in
  // creation order, after every field has been set. Scopes nest.
  void build(const std::function<void()>& fn);
  bool building() const { return build_depth_ > 0; }

  // Lookups see active objects only.
  GameObject* find(std::string_view name) const;
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  template <class T>
  T* find_object_of_type() const;
  template <class T>
  std::vector<T*> find_objects_of_type() const;
  GameObject* object_by_id(std::uint64_t id) const;
  std::vector<GameObject*> root_objects() const;
  std::size_t object_count() const { return objects_.size() - removed_objects_; }

  // Destroy at the end of the frame (or after delay_s, in engine time).
  void destroy(GameObject& object, float delay_s = 0.0f);
  void destroy(Component& component);
  // Keeps a root object (and its hierarchy) across scene switches.
  void dont_destroy_on_load(GameObject& object);

  // ---- services ----
  Logger& log() { return log_; }
  PrefsStore& prefs() { return prefs_; }
  Input& input() { return input_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Application& app() { return app_; }
  SceneManager& scenes() { return scenes_; }
  TemplateRegistry& templates() { return templates_; }
  MethodRegistry& methods() { return methods_; }
  DelayedCalls& delayed_calls() { return delayed_; }
  Routines& routines() { return routines_; }

  // Per-world shared state by type: class-wide singletons and caches live here, never
  // in C++ statics. Created on first use.
  template <class T>
  T& shared();
  // The registered instance of a component class ("the lobby of the current scene").
  template <class T>
  Ref<T>& singleton() {
    return shared<SingletonSlot<T>>().ref;
  }

  // Systems sit in fixed slots (world_system.hpp): the frame runs them in slot order, not
  // in the order something first asked for them. add_system fills T's slot.
  template <class T, class... A>
  T& add_system(A&&... args);
  template <class T>
  T* system() const;

  // ---- stepping ----
  void step(float frame_time_s);
  // Steps whole frames of frame_time_s until `seconds` have passed.
  void run_for(double seconds, float frame_time_s);
  void run_frames(int frames, float frame_time_s);
  // Persists the preference store now (the world does it at frame end when dirty).
  void flush_prefs();
  // Set when the preference file could not be opened (e.g. another process holds it);
  // the store then lives in memory only and the app should tell the player.
  const std::string& prefs_open_error() const { return prefs_open_error_; }
  // Runs on_gui of every running component, `passes` times (layout, events, repaint).
  void call_gui_passes(int passes);

  // Next object or component id; ids are never reused within a world.
  std::uint64_t next_id() { return ++last_id_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  template <class T>
  struct SingletonSlot {
    Ref<T> ref;
  };

  void register_component(Component& c);
  void queue_start(Component& c);
  void run_pending_starts();
  void remove_destroyed();
  void destroy_hierarchy_now(GameObject& o);
  void destroy_scene_objects();
  void notify_scene_loaded(int index);
  void remove_object_now(GameObject& o, bool detach);
  void compact_after_removal();

  WorldSettings settings_;
  Logger log_;
  PrefsStore prefs_;
  Input input_;
  Time time_;
  Application app_;
  MethodRegistry methods_;
  DelayedCalls delayed_;
  Routines routines_;
  TemplateRegistry templates_;
  SceneManager scenes_;

  ObjectPools pools_;  // before the objects: they and their components live in it
  // Creation order, which is id order. While destroyed objects are being removed, removed
  // ones stay in the list (flagged) until the removal is over and the list is compacted.
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::size_t removed_objects_ = 0;
  std::vector<std::shared_ptr<Component>> dying_components_;  // removed, freed at compaction
  int flush_depth_ = 0;                                       // removals under way; compaction waits for the outermost
  bool objects_dirty_ = false;
  std::vector<Component*> components_;  // every component, in creation order; destroyed ones until compaction
  // Components whose class overrides each step, rebuilt when components come or go.
  std::vector<Component*> update_list_, fixed_list_, late_list_;
  bool step_lists_dirty_ = true;
  void refresh_step_lists();
  std::vector<Ref<Component>> start_queue_;
  std::vector<Ref<GameObject>> destroy_queue_;
  std::vector<Ref<Component>> component_destroy_queue_;
  struct TimedDestroy {
    double due;
    Ref<GameObject> target;
  };
  std::vector<TimedDestroy> timed_destroys_;
  std::vector<std::size_t> build_starts_;
  std::vector<Ref<Component>> awaiting_creation_;
  std::string prefs_open_error_;
  bool prefs_write_failed_ = false;
  int build_depth_ = 0;
  bool components_dirty_ = false;
  std::uint64_t last_id_ = 0;
  int current_scene_build_ = -1;  // scene index stamped on objects made by a scene builder

  std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;
  struct SystemSlotEntry {
    std::unique_ptr<WorldSystem> system;
    const std::type_info* type = nullptr;
  };
  std::array<SystemSlotEntry, kSystemSlotCount> systems_;
  // Calls fn on every present system, in slot order.
  template <class F>
  void each_system(F&& fn) {
    for (auto& s : systems_)
      if (s.system) fn(*s.system);
  }
};

template <class T>
T& World::shared() {
  auto key = std::type_index(typeid(T));
  auto it = shared_.find(key);
  if (it == shared_.end()) it = shared_.emplace(key, std::make_shared<T>()).first;
  return *static_cast<T*>(it->second.get());
}

template <class T, class... A>
T& World::add_system(A&&... args) {
  static_assert(std::is_base_of_v<WorldSystem, T>, "systems derive from WorldSystem");
  static_assert(SlottedSystem<T>, "give the system a slot in the table in world_system.hpp");
  SystemSlotEntry& slot = systems_[static_cast<std::size_t>(SystemSlotOf<T>::value)];
  HW_ASSERT(!slot.system || *slot.type == typeid(T), "two system classes claim one slot");
  if (slot.system && *slot.type == typeid(T)) return static_cast<T&>(*slot.system);
  auto sys = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *sys;
  slot.system = std::move(sys);
  slot.type = &typeid(T);
  return ref;
}

template <class T>
T* World::system() const {
  const SystemSlotEntry& slot = systems_[static_cast<std::size_t>(SystemSlotOf<T>::value)];
  return slot.system && *slot.type == typeid(T) ? static_cast<T*>(slot.system.get()) : nullptr;
}

}  // namespace hw::engine

#include "engine/core/game_object.hpp"

namespace hw::engine {

template <class T>
T* World::find_object_of_type() const {
  for (auto& o : objects_)
    if (o->active_in_hierarchy() && !o->destroy_pending())
      if (auto* t = o->get_component<T>())
        if (t->enabled()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> World::find_objects_of_type() const {
  std::vector<T*> out;
  for (auto& o : objects_)
    if (o->active_in_hierarchy() && !o->destroy_pending())
      for (T* t : o->get_components<T>()) out.push_back(t);
  return out;
}

}  // namespace hw::engine
