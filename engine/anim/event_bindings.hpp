#pragma once
// Animation events are bound by name: an event calls its method on every component of the
// animated object that declares it. These checks run when an animation component is
// created (its object built, every component in place), so a misspelt or missing method is
// named once, with the classes that were asked, instead of at every lap of the clip.
#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"

namespace hw::engine {
class Component;
class World;
}  // namespace hw::engine

namespace hw::engine::anim {

// One line per event of `clips` that no component of owner's object can take: "clip 'Walk'
// calls Step, which none of Avatar's components declares (Animator, PlayerMove)".
std::vector<std::string> unresolved_events(const Component& owner, const std::vector<ClipRef>& clips);

// Logs each unresolved event of the owner's clips as a refused binding.
void check_event_bindings(const Component& owner, const std::vector<ClipRef>& clips);

// Every Animator and Animation in the world (active or not) and its unresolved events,
// "<object>: <line>".
std::vector<std::string> unresolved_animation_events(World& world);

}  // namespace hw::engine::anim
