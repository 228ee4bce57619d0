#pragma once
// A scene object: name, tag, layer, active flag, a transform and owned components.
// Objects are made and owned by their World (World::create_object) and destroyed through
// it at the end of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

namespace hw::engine {

class World;
using ObjectId = std::uint64_t;

class GameObject {
 public:
  GameObject(World& world, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return *world_; }
  ObjectId id() const { return id_; }
  Ref<GameObject> ref() { return Ref<GameObject>(this, alive_); }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer);
  // Sets the layer of this object and every descendant.
  void set_layer_recursive(int layer);

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Activating an object runs the hooks of every component in its hierarchy that becomes
  // active; deactivating runs on_disabled and stops their routines.
  void set_active(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const;

  // Components. add_component runs the new component's hooks at once if the object is
  // active, unless the world is inside a build scope (World::build), in which case they
  // run when the scope closes, after every field of the build has been set.
  template <class T, class... A>
  T& add_component(A&&... args);
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  // Searches this object and then its descendants, depth first.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  bool destroy_pending() const { return destroy_pending_; }
  bool persistent() const { return persistent_; }
  bool created_from_scene() const { return scene_index_ >= 0; }
  int scene_index() const { return scene_index_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  Component& attach(std::shared_ptr<Component> c, const MethodTable& methods);
  void refresh_active_in_hierarchy(bool run_hooks);
  void awaken_components();

  World* world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_pending_ = false;
  bool persistent_ = false;
  bool removed_ = false;  // out of the world, freed when the world compacts its lists
  int scene_index_ = -1;
  Transform transform_;
  std::vector<std::shared_ptr<Component>> components_;
  std::shared_ptr<const char> alive_;  // set by the world; Refs expire with it
};

}  // namespace hw::engine

#include "engine/core/game_object_inl.hpp"
