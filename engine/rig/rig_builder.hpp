#pragma once
// RigBuilder: the list of rig layers of a character and what evaluates them. build()
// (re)binds every constraint found under each layer's rig object; the builder builds by
// itself when it first becomes active, and must be told to build again after a
// constraint's references change ("the rig is rebuilt so the new target takes effect").
// Every late step it evaluates the active layers in order.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {

class Rig;
class RigConstraint;

struct RigLayer {
  Ref<Rig> rig;
  bool active = true;
};

class RigBuilder : public Component {
 public:
  std::vector<RigLayer> layers;

  // Binds the constraints of every layer. False when a layer has no rig or a constraint
  // could not bind (each fault logged); the constraints that did bind still run.
  bool build();
  void clear();
  bool built() const { return built_; }
  int build_count() const { return build_count_; }
  // Evaluates the layers once (the late step does this).
  void evaluate();

 protected:
  void on_first_active() override;
  void late_update() override;

 private:
  struct Bound {
    Ref<Rig> rig;
    std::vector<Ref<RigConstraint>> constraints;
  };
  std::vector<Bound> bound_;
  bool built_ = false;
  int build_count_ = 0;
};

}  // namespace hw::engine
