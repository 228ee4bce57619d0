#pragma once
// Player health and the damage receiver that the AI's attacks go through.
//
// Both belong to the avatar's owner. Damage dealt on the owner's client is applied at
// once; damage dealt on another client (the master, which runs every AI agent) becomes
// the remote call "AiDamage" to the owner, who applies it and streams the result. The
// owner accepts that call only from the master client or from itself, so another
// player cannot drain a health bar by sending it.
//
// The death notification fires once per death, on the owner only: `died` for code, and
// `death_calls` (component and method name) for templates, e.g. the death panel's "die".
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/signal.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {

class MethodTable;

class Health : public NetworkBehaviour {
 public:
  float maximum = 100.0f;
  float current = 100.0f;

  // Damage by name (scripts, level bindings): through the object's damage receiver, so it
  // counts as any attack does (applied by the owner, the death notified once), or straight
  // off this health where the object has none.
  void TakeDamage(float amount);

  void on_serialize_view(NetStream& stream) override;
  static void declare_methods(MethodTable& t);
};

struct DeathCall {
  Ref<Component> target;
  std::string method;
};

class DamageReceiver : public NetworkBehaviour {
 public:
  bool dead = false;
  // The health this receiver lowers; looked up on the object when empty.
  Ref<Health> health;
  std::vector<DeathCall> death_calls;
  Signal<> died;

  // Damage from anywhere: applied here when this client owns the object, else sent to
  // the owner. Ignored while dead or for amounts that are not positive and finite.
  void damage(float amount);
  void AiDamage(float amount);
  bool is_dead() const { return dead; }

  void on_serialize_view(NetStream& stream) override;
  static void declare_methods(MethodTable& t);

 private:
  Health* find_health();
  void apply(float amount);
};

}  // namespace hw::engine
