#pragma once
// A label showing the ping to the room service: red above 100 ms, green below; exactly
// 100 ms leaves the label as it was.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::game {

class PingCount : public engine::Component {
 public:
  int npingn = 0;  // ms
  engine::Ref<engine::ui::Text> textn;

 protected:
  void update() override;
};

}  // namespace hw::game
