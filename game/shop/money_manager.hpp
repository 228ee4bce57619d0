#pragma once
// MoneyManager: the coin balance and its counting label.
//
// The balance is one int per world (one player's device), shared by every MoneyManager
// and by the skin shop, and it outlives scene changes; it lives in the world's shared
// registry rather than in a C++ static, so two phones in one test process keep their own.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::engine {
class World;
}

namespace hw::game {

// The process-wide coin balance of one device. Starts at 0 when the app starts.
struct CoinBalance {
  std::int32_t coinsCount = 0;
};

class MoneyManager : public engine::Component {
 public:
  // How far the shown value walks toward the balance each frame.
  static constexpr std::int32_t kCountStep = 50;

  engine::Ref<engine::ui::Text> coins;
  std::int32_t cos = 0;

  // The balance of `world`, shared by every MoneyManager and the shop.
  static std::int32_t& coinsCount(engine::World& world);

  // Entry point for the scene's bindings (a reward, for instance): adds `count` coins.
  void IncrementPoint2AfterAds(int count);

  static void declare_methods(engine::MethodTable& t);

 protected:
  void on_first_active() override;
  void update() override;

 private:
  bool reported_missing_label_ = false;
};

}  // namespace hw::game
