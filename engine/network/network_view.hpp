#pragma once
// NetworkView: names one networked object on every client of a room (its view id), knows
// its owner, carries the instantiation data, and routes remote calls and state streams
// to the components of its object.
//
// Scene objects get their ids from the scene builder in a fixed order (set view_id
// before the build scope closes) and belong to the master. Objects instantiated over the
// network get ids from their owner's range. Outside a room (not connected, not offline)
// every view counts as the local player's own, so single-device code paths run.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "net/value.hpp"

namespace hw::engine {

class NetworkSystem;

class NetworkView : public Component {
 public:
  int view_id = 0;
  // Components that take part in the state stream (on_serialize_view), in stream order.
  // Empty: every NetworkBehaviour on the object, in component order.
  std::vector<Ref<Component>> observed;

  bool is_mine() const;
  int owner_actor() const;
  bool is_scene_view() const { return view_id >= 1 && view_id <= 999; }
  const net::Values& instantiation_data() const { return instantiation_data_; }
  const std::string& template_name() const { return template_name_; }

  // A remote call by method name on this object's components, on the chosen clients.
  // See NetworkSystem::rpc for what happens outside a room.
  bool rpc(const std::string& method, net::Target target, const CallArgs& args = {}, bool buffered = false);

 protected:
  void on_created() override;
  void on_destroyed() override;

 private:
  friend class NetworkSystem;
  NetworkSystem* system() const;
  int owner_ = 0;  // set for instantiated objects; scene views follow the master
  bool registered_ = false;
  net::Values instantiation_data_;
  std::string template_name_;
};

}  // namespace hw::engine
