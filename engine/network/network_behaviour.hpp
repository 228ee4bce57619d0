#pragma once
// NetworkBehaviour: a component that hears the room service's callbacks while it is
// enabled (connected, joined lobby, room list, joined room, players, master switch,
// failures, disconnect) and takes part in its object's state stream.
#include "engine/core/component.hpp"
#include "engine/network/net_stream.hpp"
#include "net/room_listener.hpp"

namespace hw::engine {

class NetworkView;
class NetworkSystem;

class NetworkBehaviour : public Component, public net::RoomListener {
 public:
  // The view on this object (nullptr, and a logged fault, when there is none).
  NetworkView* view() const;
  // The same view as a handle, for keeping in a field: it reads empty once the view goes.
  Ref<NetworkView> view_ref() const;
  NetworkSystem& network() const;

  // Owner: write the values; copies: read them in the same order.
  virtual void on_serialize_view(NetStream& stream) {}
  // Once on every client, right after the object was made by a networked instantiation.
  virtual void on_network_instantiate(const net::InstantiateEvent& ev) {}

 protected:
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace hw::engine
