#include "game/lobby/menu.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::game {

void Menu::Open() {
  open = true;
  game_object().set_active(true);
}

void Menu::Close() {
  open = false;
  game_object().set_active(false);
}

void Menu::declare_methods(engine::MethodTable& t) {
  t.add("Open", &Menu::Open);
  t.add("Close", &Menu::Close);
}

MenuManager* MenuManager::Instance(engine::World& world) { return world.singleton<MenuManager>().get(); }

// The latest manager created takes over the world's registration.
void MenuManager::on_created() { world().singleton<MenuManager>() = ref<MenuManager>(); }

void MenuManager::OpenMenu(const std::string& menuName) {
  for (auto& r : menus) {
    Menu* m = r.get();
    if (!m) continue;
    if (m->menuName == menuName) m->Open();
    else if (m->open) m->Close();
  }
}

void MenuManager::OpenMenu(Menu& menu) {
  for (auto& r : menus)
    if (Menu* m = r.get(); m && m->open) m->Close();
  // Opened after the loop, so it ends up open even when it was among those just closed or is not
  // listed in menus.
  menu.Open();
}

void MenuManager::CloseMenu(Menu& menu) { menu.Close(); }

void MenuManager::CloseMenuNamed(const std::string& menuName) {
  for (auto& r : menus)
    if (Menu* m = r.get(); m && m->menuName == menuName) m->Close();
}

void MenuManager::declare_methods(engine::MethodTable& t) {
  // OpenMenu is overloaded; the cast picks the version that takes a name.
  t.add("OpenMenu", static_cast<void (MenuManager::*)(const std::string&)>(&MenuManager::OpenMenu));
  t.add("CloseMenu", &MenuManager::CloseMenuNamed);
}

void open_menu(engine::World& world, std::string_view menu_name, std::string_view who) {
  if (MenuManager* mm = MenuManager::Instance(world)) {
    mm->OpenMenu(std::string(menu_name));
    return;
  }
  world.log().error(logcat::game,
                    std::string(who) + ": the scene has no MenuManager to open \"" + std::string(menu_name) + "\"");
}

}  // namespace hw::game
