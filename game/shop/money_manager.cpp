#include "game/shop/money_manager.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

std::int32_t& MoneyManager::coinsCount(engine::World& world) { return world.shared<CoinBalance>().coinsCount; }

void MoneyManager::IncrementPoint2AfterAds(int count) {
  std::int32_t& balance = coinsCount(world());
  // Saturate instead of wrapping: a huge reward must not turn into a debt.
  const std::int64_t sum = std::int64_t{balance} + count;
  balance = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

void MoneyManager::declare_methods(engine::MethodTable& t) {
  t.add("IncrementPoint2AfterAds", &MoneyManager::IncrementPoint2AfterAds);
}

void MoneyManager::on_first_active() {
  auto& prefs = world().prefs();
  if (keys::has(prefs, keys::kCoinsFinal)) {
    coinsCount(world()) = keys::get(prefs, keys::kCoinsFinal);
    cos = coinsCount(world());
  }
}

void MoneyManager::update() {
  const std::int32_t balance = coinsCount(world());
  // The shown value walks in steps of 50 but stops on the balance: stepping past it
  // would make the label swing forever around any balance that is not 50 away.
  if (cos < balance) cos = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{cos} + kCountStep, balance));
  else if (cos > balance)
    cos = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{cos} - kCountStep, balance));
  if (auto* label = coins.get()) {
    label->set_text(std::to_string(cos));
  } else if (!reported_missing_label_) {
    reported_missing_label_ = true;
    world().log().error(logcat::game, "MoneyManager on " + game_object().name() + " has no coins label");
  }
  keys::set(world().prefs(), keys::kCoinsFinal, balance);
}

}  // namespace hw::game
