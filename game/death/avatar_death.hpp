#pragma once
// What the avatar template carries for death and revival: its health and damage receiver
// (streamed after the avatar's own values), the mission-reward marker MissionComplite,
// diepanel with the body template, DisableDieScripts22, and the canvas inside the avatar
// ("PlayerCanvas": the aim dot, shown on the owner's screen while alive). The receiver's
// death notice is bound to the avatar's death entry points (bind_death_steps), so call this
// after every component that declares one has been added.
namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

class CustomCharacterController;

void add_death_and_revival(engine::World& world, engine::GameObject& avatar, CustomCharacterController& controller);

}  // namespace hw::game
