/*
 * Works out who owns a view and keeps its registration in step with the component's lifetime.
 */
#include "engine/network/network_view.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"

namespace hw::engine {

NetworkSystem* NetworkView::system() const { return &NetworkSystem::of(world()); }

bool NetworkView::is_mine() const {
  NetworkSystem* s = system();
  if (!s->in_room()) return true;
  return owner_actor() == s->local_actor();
}

int NetworkView::owner_actor() const {
  NetworkSystem* s = system();
  if (!s->in_room()) return s->local_actor();
  if (is_scene_view()) return s->client().master_actor();
  // The client's record wins over owner_, which holds the actor given at instantiation. A record
  // of 0 means none is known, so 0 with owner_ 3 gives 3.
  int known = s->client().owner_of(view_id);
  return known ? known : owner_;
}

bool NetworkView::rpc(const std::string& method, net::Target target, const CallArgs& args, bool buffered) {
  return system()->rpc(*this, method, target, args, buffered);
}

void NetworkView::on_created() {
  if (view_id != 0) system()->register_view(*this);
}

void NetworkView::on_destroyed() {
  // Views with id 0, refused duplicates and views already removed through object_removed have
  // registered_ false and skip this.
  if (registered_) system()->unregister_view(*this);
}

}  // namespace hw::engine
