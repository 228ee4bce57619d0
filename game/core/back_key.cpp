#include "game/core/back_key.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::game {

void BackKey::on_enabled() {
  on_back.set_log(&world().log());
  auto& stack = world().shared<BackKeyStack>();
  std::erase_if(stack.open, [this](const engine::Ref<BackKey>& r) { return !r.get() || r.get() == this; });
  stack.open.push_back(ref<BackKey>());
}

void BackKey::on_disabled() {
  auto& stack = world().shared<BackKeyStack>();
  std::erase_if(stack.open, [this](const engine::Ref<BackKey>& r) { return !r.get() || r.get() == this; });
}

void BackKey::update() {
  if (!world().input().key_down(kKey)) return;
  auto& stack = world().shared<BackKeyStack>();
  const std::uint64_t frame = world().time().frame_count();
  if (stack.handled_frame == frame) return;
  // The top is the last live entry; a destroyed screen may not have said goodbye yet.
  BackKey* top = nullptr;
  for (auto it = stack.open.rbegin(); it != stack.open.rend() && !top; ++it) top = it->get();
  if (top != this) return;
  stack.handled_frame = frame;
  on_back.invoke("BackKey on '" + game_object().name() + "'");
}

}  // namespace hw::game
