#pragma once
// Rig: one layer of animation rigging, the parent of a set of constraints. Its weight
// (0..1) scales every constraint under it; 0 switches the layer off without touching the
// bones (an arm rig raised to 1 while an item is held).
#include "engine/core/component.hpp"

namespace hw::engine {

class Rig : public Component {
 public:
  float weight = 1.0f;
};

// A constraint of a rig layer. The rig builder binds it (reads its scene references into
// the data it evaluates) when it builds, and evaluates it every late step with the
// product of the layer's and its own weight. Changing a reference after the build has no
// effect until the builder builds again.
class RigConstraint : public Component {
 public:
  float weight = 1.0f;

  // Reads the references; false (and a logged fault naming what is missing) when the
  // constraint cannot run.
  virtual bool bind() = 0;
  virtual void unbind() = 0;
  virtual bool bound() const = 0;
  // Applies the constraint with the given weight, 0..1.
  virtual void evaluate(float weight) = 0;
};

}  // namespace hw::engine
