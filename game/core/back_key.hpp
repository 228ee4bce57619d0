#pragma once
// BackKey: what Escape (the phone's back button) does on a screen. Each open screen that
// can be left carries one, bound by name to its own close or leave method. The screens
// opened last answer first: one press closes the top screen only, and the one below it
// waits for the next press.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/bound_event.hpp"

namespace hw::game {

class BackKey : public engine::Component {
 public:
  engine::ui::BoundEvent<> on_back;

  static constexpr const char* kKey = "escape";

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void update() override;
};

// The enabled BackKeys of a world, the last enabled on top.
struct BackKeyStack {
  std::vector<engine::Ref<BackKey>> open;
  std::uint64_t handled_frame = ~std::uint64_t{0};
};

}  // namespace hw::game
