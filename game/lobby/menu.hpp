#pragma once
// Panels of a screen of which one is shown at a time. A Menu is one named panel on its own
// object; the MenuManager opens one and closes the others.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class World;
}

namespace hw::game {

class Menu : public engine::Component {
 public:
  std::string menuName;
  bool open = false;

  void Open();
  void Close();
  static void declare_methods(engine::MethodTable& t);
};

class MenuManager : public engine::Component {
 public:
  std::vector<engine::Ref<Menu>> menus;

  // The live registered instance, or nullptr.
  static MenuManager* Instance(engine::World& world);

  // Opens every menu named `menuName` and closes every other open one, in array order;
  // a name that no menu carries closes them all.
  void OpenMenu(const std::string& menuName);
  // Closes every open menu, then opens `menu`.
  void OpenMenu(Menu& menu);
  void CloseMenu(Menu& menu);
  // Button bindings carry names, not objects: closes the menus named `menuName`.
  void CloseMenuNamed(const std::string& menuName);

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_created() override;
};

// The lobby's panel names.
namespace panels {
inline constexpr const char* kLoading = "loading";
inline constexpr const char* kFindRoom = "findroom";
inline constexpr const char* kFindsRoom = "findsroom";
inline constexpr const char* kCreateRoom = "create room";
inline constexpr const char* kRoom = "room";
inline constexpr const char* kError = "error";
inline constexpr const char* kExit = "exit";
}  // namespace panels

// Opens a panel through the scene's MenuManager; a scene without one is a logged fault.
void open_menu(engine::World& world, std::string_view menu_name, std::string_view who);

}  // namespace hw::game
