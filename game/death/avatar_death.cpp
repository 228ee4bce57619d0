#include "game/death/avatar_death.hpp"

#include "engine/ai/health.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/avatar/custom_character_controller.hpp"
#include "game/death/death_names.hpp"
#include "game/death/diepanel.hpp"
#include "game/death/disable_die_scripts.hpp"
#include "game/shop/board_mission.hpp"

namespace hw::game {

using namespace engine;

void add_death_and_revival(World& w, GameObject& avatar, CustomCharacterController& controller) {
  auto& mission = avatar.add_component<MissionComplite>();
  auto& health = avatar.add_component<Health>();
  auto& receiver = avatar.add_component<DamageReceiver>();
  receiver.health = health.ref<Health>();
  if (auto* view = avatar.get_component<NetworkView>()) {
    view->observed.push_back(health.ref<Component>());
    view->observed.push_back(receiver.ref<Component>());
  }

  // The canvas inside the avatar: the aim dot. diepanel hides it on other players' copies.
  GameObject& canvas = w.create_object(std::string(death_names::kPlayerCanvas), &avatar);
  canvas.add_component<ui::RectTransform>().set_stretch();
  canvas.add_component<ui::Canvas>().sort_order = 5;
  canvas.add_component<ui::CanvasScaler>();
  GameObject& dot = ui::make_image(w, canvas, "AimDot", {{0.5f, 0.5f}, {8, 8}, {0, 0}});
  auto& img = *dot.get_component<ui::Image>();
  img.color = Color(0.95f, 0.95f, 0.9f, 0.75f);
  img.raycast_target = false;

  auto& panel = avatar.add_component<diepanel>();
  panel.AllCharacters = {std::string(death_names::kBodyTemplate)};
  panel.player = avatar.ref();
  panel.MyPlayer = controller.ref<CustomCharacterController>();
  panel.missionComplite = mission.ref<MissionComplite>();
  avatar.add_component<DisableDieScripts22>().missionComplite = mission.ref<MissionComplite>();

  bind_death_steps(receiver, avatar);
}

}  // namespace hw::game
