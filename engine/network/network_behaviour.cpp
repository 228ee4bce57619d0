#include "engine/network/network_behaviour.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"

namespace hw::engine {

NetworkView* NetworkBehaviour::view() const {
  NetworkView* v = game_object().get_component<NetworkView>();
  if (!v) world().log().error(logcat::network, type_name() + " on " + game_object().name() + " has no NetworkView");
  return v;
}

Ref<NetworkView> NetworkBehaviour::view_ref() const {
  NetworkView* v = view();
  return v ? v->ref<NetworkView>() : Ref<NetworkView>();
}

NetworkSystem& NetworkBehaviour::network() const { return NetworkSystem::of(world()); }

// A subclass that overrides on_enabled or on_disabled must call the base version, or its
// subscription stops following the enabled state.
void NetworkBehaviour::on_enabled() { network().add_callback_target(*this); }
void NetworkBehaviour::on_disabled() { network().remove_callback_target(*this); }

}  // namespace hw::engine
