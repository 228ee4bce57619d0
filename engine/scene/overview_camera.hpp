#pragma once
// OverviewCamera: sits beside the camera a scene places to show its level before anyone is
// in it. While another camera is live (enabled, on an active object, drawing the whole
// screen: a player's own camera), the overview camera stands down, so one camera draws
// the scene and nothing in it is drawn twice; when that camera goes (the player left or
// died), the overview takes over again. Checked in every late step.
#include "engine/core/component.hpp"

namespace hw::engine {

class OverviewCamera : public Component {
 public:
  bool standing_down() const { return standing_down_; }

 protected:
  void late_update() override;

 private:
  bool standing_down_ = false;
};

}  // namespace hw::engine
