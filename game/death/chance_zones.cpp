#include "game/death/chance_zones.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/death/death_names.hpp"

namespace hw::game {

int draw_percent(engine::World& world) {
  auto& dice = world.shared<ChanceDice>();
  if (!dice.next.empty()) {
    double v = dice.next.front();
    dice.next.pop_front();
    return std::clamp(static_cast<int>(std::lround(v)), 0, 99);
  }
  return std::uniform_int_distribution<int>(0, 99)(dice.engine);
}

float draw_unit(engine::World& world) {
  auto& dice = world.shared<ChanceDice>();
  if (!dice.next.empty()) {
    double v = dice.next.front();
    dice.next.pop_front();
    return std::clamp(static_cast<float>(v), 0.0f, 1.0f);
  }
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(dice.engine);
}

namespace {

// What both kinds do when they start: a fresh match for this client's keys, the panel hidden.
engine::Ref<engine::ui::Canvas> start_zone(engine::Component& zone) {
  engine::World& w = zone.world();
  keys::clear(w.prefs(), keys::kDIEE);
  keys::clear(w.prefs(), keys::kVozrd);
  engine::GameObject* panel = w.find(death_names::kCanvasDie);
  auto* c = panel ? panel->get_component<engine::ui::Canvas>() : nullptr;
  if (!c) {
    w.log().error(logcat::game, zone.type_name() + " on " + zone.game_object().name() + ": no canvas CanvasDie");
    return {};
  }
  c->set_enabled(false);
  return c->ref<engine::ui::Canvas>();
}

void show(const engine::Ref<engine::ui::Canvas>& canvas) {
  if (auto* c = canvas.get()) c->set_enabled(true);
}

void grant(engine::World& w) {
  keys::set(w.prefs(), keys::kDIEE, 1);
  keys::set(w.prefs(), keys::kVozrd, 1);
}

}  // namespace

void TRIGGERDIE1::on_first_active() { canvas = start_zone(*this); }

void TRIGGERDIE1::on_trigger_enter(engine::Collider&) {
  engine::World& w = world();
  if (keys::get(w.prefs(), keys::kDIEE) == 1) show(canvas);
  int r = draw_percent(w);
  if (r <= 50) grant(w);
  else show(canvas);
  w.log().info(logcat::game, std::string(death_names::kRandomLog) + std::to_string(r));
}

void triggerr1::on_first_active() { canvas = start_zone(*this); }

void triggerr1::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag(tags::kPlayer)) return;
  engine::World& w = world();
  if (keys::get(w.prefs(), keys::kDIEE) == 1) show(canvas);
  float u1 = draw_unit(w);
  if (u1 > 0.5f) {
    show(canvas);
    return;
  }
  float u2 = draw_unit(w);
  if (u2 < 0.5f) grant(w);
}

}  // namespace hw::game
