#include "engine/core/scenes.hpp"

#include <algorithm>

#include "engine/core/world.hpp"

namespace hw::engine {

void SceneManager::add(SceneInfo info, SceneBuilder builder) {
  std::erase_if(scenes_, [&](const Entry& e) { return e.info.build_index == info.build_index; });
  scenes_.push_back({std::move(info), std::move(builder)});
  std::sort(scenes_.begin(), scenes_.end(),
            [](const Entry& a, const Entry& b) { return a.info.build_index < b.info.build_index; });
}

void SceneManager::add(int build_index, std::string name, SceneBuilder builder) {
  add(SceneInfo{build_index, std::move(name), {}}, std::move(builder));
}

const SceneManager::Entry* SceneManager::find(int index) const {
  for (auto& e : scenes_)
    if (e.info.build_index == index) return &e;
  return nullptr;
}

bool SceneManager::has(int build_index) const { return find(build_index) != nullptr; }

int SceneManager::index_of(std::string_view name) const {
  const SceneInfo* i = info(name);
  return i ? i->build_index : -1;
}

std::string SceneManager::name_of(int build_index) const {
  const Entry* e = find(build_index);
  return e ? e->info.name : std::string();
}

const SceneInfo* SceneManager::info(int build_index) const {
  const Entry* e = find(build_index);
  return e ? &e->info : nullptr;
}

const SceneInfo* SceneManager::info(std::string_view name) const {
  for (auto& e : scenes_)
    if (e.info.name == name) return &e.info;
  return nullptr;
}

std::vector<SceneInfo> SceneManager::table() const {
  std::vector<SceneInfo> out;
  for (auto& e : scenes_) out.push_back(e.info);
  return out;
}

std::string SceneManager::describe_table() const {
  if (scenes_.empty()) return "no scenes";
  std::string out;
  for (auto& e : scenes_) {
    if (!out.empty()) out += ", ";
    out += std::to_string(e.info.build_index) + " " + e.info.name;
  }
  return out;
}

bool SceneManager::load(int build_index) {
  if (!find(build_index)) {
    world_.log().error(logcat::scenes, "Scene with build index " + std::to_string(build_index) +
                                           " is not in the build (" + describe_table() + ")");
    return false;
  }
  pending_index_ = build_index;
  return true;
}

bool SceneManager::load(std::string_view name) {
  int index = index_of(name);
  if (index < 0) {
    world_.log().error(logcat::scenes,
                       "Scene '" + std::string(name) + "' is not in the build (" + describe_table() + ")");
    return false;
  }
  return load(index);
}

std::shared_ptr<AsyncOperation> SceneManager::load_async(int build_index) {
  auto op = std::make_shared<AsyncOperation>();
  if (!find(build_index)) {
    world_.log().error(logcat::scenes, "Scene with build index " + std::to_string(build_index) +
                                           " is not in the build (" + describe_table() + ")");
    op->finish("unknown scene");
    return op;
  }
  // Asking again for the scene already waiting last joins that load.
  if (!async_.empty() && async_.back().index == build_index) return async_.back().op;
  async_.push_back(Async{build_index, 0, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::load_async(std::string_view name) {
  int index = index_of(name);
  if (index < 0) {
    world_.log().error(logcat::scenes,
                       "Scene '" + std::string(name) + "' is not in the build (" + describe_table() + ")");
    auto op = std::make_shared<AsyncOperation>();
    op->finish("unknown scene");
    return op;
  }
  return load_async(index);
}

void SceneManager::end_of_frame() {
  if (pending_index_ >= 0) {
    int index = pending_index_;
    // Cleared before the switch, so a load() made by the new scene's builder or hooks stays set
    // for the next frame's end.
    pending_index_ = -1;
    switch_to(index);
    return;
  }
  if (!async_.empty()) {
    Async& a = async_.front();
    ++a.frames_done;
    // With 4 frames, calls one to four report 0.225, 0.45, 0.675 and 0.9, and the fifth may
    // switch. The floor of 1 prevents a division by zero.
    int frames = std::max(1, async_load_frames);
    if (a.frames_done <= frames) {
      a.op->set_progress(0.9f * static_cast<float>(a.frames_done) / static_cast<float>(frames));
      return;
    }
    if (!a.op->allow_scene_activation) return;  // held at 0.9
    // Copied because pop_front() destroys the entry `a` refers to. Popping before the switch keeps
    // a hook that asks for this scene again from joining the finished load.
    auto op = a.op;
    int index = a.index;
    async_.pop_front();
    switch_to(index);
    op->finish();
  }
}

void SceneManager::switch_to(int index) {
  const Entry* e = find(index);
  if (!e) return;
  // A copy, because the builder may call add() and so move or erase the entry `e` points at.
  SceneBuilder builder = e->builder;
  world_.destroy_scene_objects();
  active_index_ = index;
  world_.current_scene_build_ = index;
  world_.build([&] { builder(world_); });
  world_.current_scene_build_ = -1;
  world_.notify_scene_loaded(index);
}

}  // namespace hw::engine
