#pragma once
// The local avatar: the active object tagged "Player" that this client owns. Avatars
// exist only at run time, and every client has a copy of every avatar, so level
// components that act for "the player" ask for this one.
#include "engine/core/game_object.hpp"

namespace hw::engine {
class World;
class Collider;
class Camera;
}  // namespace hw::engine

namespace hw::game {

// An object counts as local when its nearest network view (on it or a parent) is mine,
// or when it has none (a level without networking).
bool is_local_object(const engine::GameObject& object);
engine::GameObject* find_local_avatar(engine::World& world);
// The root tagged "Player" that a collider belongs to (itself or a parent), or nullptr.
engine::GameObject* player_root_of(engine::Collider& collider);
// The camera tagged "MainCamera" under the local avatar, else the scene's main camera.
engine::Camera* local_main_camera(engine::World& world);

}  // namespace hw::game
