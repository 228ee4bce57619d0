#pragma once
// Scenes: builders registered by build index and name. A plain load switches at the end
// of the current frame; an asynchronous load reports progress 0 to 0.9 over its loading
// frames, switches at the end of the frame it completes (or once allowed, when scene
// activation is held back), and then reads 1 and done. Root objects marked persistent
// survive a switch; every other object is destroyed. After a switch each component gets
// on_scene_loaded and the scene_loaded signal fires with the build index. Asynchronous
// loads asked for while one is running wait their turn; asking again for the scene that
// waits last joins its load.
//
// The game hands its scene table over as data (SceneInfo rows with their builders), so the
// engine's tools (the automation console) can list and load scenes by name without knowing
// the game.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async_operation.hpp"
#include "engine/core/signal.hpp"

namespace hw::engine {

class World;

using SceneBuilder = std::function<void(World&)>;

// One row of the build's scene table, as the engine sees it.
struct SceneInfo {
  int build_index = -1;
  std::string name;
  std::string content_file;  // the file the builder reads its content from, relative to the assets folder
};

class SceneManager {
 public:
  explicit SceneManager(World& world) : world_(world) {}

  // Adding a build index again replaces its row.
  void add(SceneInfo info, SceneBuilder builder);
  void add(int build_index, std::string name, SceneBuilder builder);
  bool has(int build_index) const;
  int index_of(std::string_view name) const;  // -1 when unknown
  std::string name_of(int build_index) const;
  // The row of a build index or name; nullptr when it is not in the build.
  const SceneInfo* info(int build_index) const;
  const SceneInfo* info(std::string_view name) const;
  // Every row, by build index.
  std::vector<SceneInfo> table() const;
  // "0 Menu, 1 Lobby, ..." for messages that name what the build holds.
  std::string describe_table() const;

  // Both return false (and log) when the scene is unknown.
  bool load(int build_index);
  bool load(std::string_view name);
  std::shared_ptr<AsyncOperation> load_async(int build_index);
  std::shared_ptr<AsyncOperation> load_async(std::string_view name);

  int active_index() const { return active_index_; }
  std::string active_name() const { return name_of(active_index_); }
  bool load_pending() const { return pending_index_ >= 0 || !async_.empty(); }

  // How many frames an asynchronous load spends before it can switch.
  int async_load_frames = 4;

  Signal<int>& scene_loaded() { return scene_loaded_; }

  // Called by the world at the end of each frame.
  void end_of_frame();

 private:
  struct Entry {
    SceneInfo info;
    SceneBuilder builder;
  };
  const Entry* find(int index) const;
  void switch_to(int index);

  World& world_;
  std::vector<Entry> scenes_;
  int active_index_ = -1;
  int pending_index_ = -1;
  struct Async {
    int index;
    int frames_done = 0;
    std::shared_ptr<AsyncOperation> op;
  };
  // Asynchronous loads run one after another in the order asked for, so a scene asked for
  // while another is still loading is visited after it rather than replacing it.
  std::deque<Async> async_;
  Signal<int> scene_loaded_;
};

}  // namespace hw::engine
