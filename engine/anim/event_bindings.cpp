#include "engine/anim/event_bindings.hpp"

#include <set>

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::anim {

std::vector<std::string> unresolved_events(const Component& owner, const std::vector<ClipRef>& clips) {
  std::vector<std::string> out;
  const GameObject& o = owner.game_object();
  std::set<std::string> seen;  // a clip in two lists, or an event twice in a loop, once
  for (const ClipRef& clip : clips) {
    if (!clip) continue;
    for (const AnimationEvent& ev : clip->events) {
      bool taken = false;
      std::string classes, fault;
      for (auto& c : o.components()) {
        if (c->destroyed()) continue;
        std::string why = c->check_binding(ev.method, ev.args.size());
        if (why.empty()) {
          taken = true;
          break;
        }
        classes += (classes.empty() ? "" : ", ") + c->type_name();
        if (c->has_method(ev.method)) fault = why;  // declared, but the arguments do not fit
      }
      if (taken) continue;
      std::string line = "clip '" + clip->name + "' calls " + ev.method + ", which " +
                         (fault.empty() ? "none of " + o.name() + "'s components declares (" + classes + ")" : fault);
      if (seen.insert(line).second) out.push_back(std::move(line));
    }
  }
  return out;
}

void check_event_bindings(const Component& owner, const std::vector<ClipRef>& clips) {
  for (const std::string& line : unresolved_events(owner, clips))
    owner.world().log().error(logcat::anim, "Animation event refused on " + owner.game_object().name() + ": " + line);
}

namespace {
std::vector<ClipRef> clips_of(const Animator& a) {
  return a.controller ? a.controller->states : std::vector<ClipRef>{};
}
std::vector<ClipRef> clips_of(const Animation& a) {
  std::vector<ClipRef> out = a.clips;
  if (a.clip) out.push_back(a.clip);
  return out;
}
}  // namespace

std::vector<std::string> unresolved_animation_events(World& world) {
  std::vector<std::string> out;
  auto walk = [&](auto* component) {
    for (const std::string& line : unresolved_events(*component, clips_of(*component)))
      out.push_back(component->game_object().name() + ": " + line);
  };
  for (GameObject* root : world.root_objects()) {
    for (Animator* a : root->get_components_in_children<Animator>(true)) walk(a);
    for (Animation* a : root->get_components_in_children<Animation>(true)) walk(a);
  }
  return out;
}

}  // namespace hw::engine::anim
