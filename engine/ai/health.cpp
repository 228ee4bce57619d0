#include "engine/ai/health.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"

namespace hw::engine {

void Health::on_serialize_view(NetStream& stream) {
  if (stream.is_writing()) {
    stream.send_next(current);
    stream.send_next(maximum);
  } else {
    float c = stream.receive_float(current);
    float m = stream.receive_float(maximum);
    if (std::isfinite(c) && std::isfinite(m) && m > 0) {
      maximum = m;
      current = std::clamp(c, 0.0f, m);
    }
  }
}

void Health::declare_methods(MethodTable& t) { t.add("TakeDamage", &Health::TakeDamage); }

void Health::TakeDamage(float amount) {
  if (auto* r = game_object().get_component<DamageReceiver>()) {
    r->damage(amount);
    return;
  }
  if (std::isfinite(amount) && amount > 0) current = std::max(0.0f, current - amount);
}

void DamageReceiver::declare_methods(MethodTable& t) { t.add("AiDamage", &DamageReceiver::AiDamage).remote_call(); }

Health* DamageReceiver::find_health() {
  if (!health) {
    if (Health* h = game_object().get_component<Health>()) health = h->ref<Health>();
  }
  return health.get();
}

void DamageReceiver::damage(float amount) {
  if (dead || !std::isfinite(amount) || amount <= 0) return;
  NetworkView* v = game_object().get_component<NetworkView>();
  if (!v || v->is_mine()) {
    apply(amount);
    return;
  }
  v->rpc("AiDamage", net::Target::All, {CallValue(amount)});
}

void DamageReceiver::AiDamage(float amount) {
  NetworkView* v = game_object().get_component<NetworkView>();
  if (v && !v->is_mine()) return;  // only the owner applies
  NetworkSystem& net = network();
  if (net.in_room()) {
    int sender = net.current_sender();
    if (sender != 0 && sender != net.local_actor() && sender != net.client().master_actor()) {
      world().log().warning(logcat::ai,
                            "AiDamage from actor " + std::to_string(sender) + ", who is not the master, ignored");
      return;
    }
  }
  if (dead || !std::isfinite(amount) || amount <= 0) return;
  apply(amount);
}

void DamageReceiver::apply(float amount) {
  Health* h = find_health();
  if (!h) {
    world().log().error(logcat::ai, "DamageReceiver on " + game_object().name() + " has no Health");
    return;
  }
  h->current = std::max(0.0f, h->current - amount);
  if (h->current > 0 || dead) return;
  dead = true;
  died.emit();
  std::vector<DeathCall> calls = death_calls;
  for (const DeathCall& c : calls) {
    if (Component* t = c.target.get()) t->call_method(c.method);
    else
      world().log().error(logcat::ai, "DamageReceiver on " + game_object().name() + ": the death call '" + c.method +
                                          "' has no target");
  }
}

void DamageReceiver::on_serialize_view(NetStream& stream) {
  if (stream.is_writing()) stream.send_next(dead);
  else dead = stream.receive_bool(dead);
}

}  // namespace hw::engine
