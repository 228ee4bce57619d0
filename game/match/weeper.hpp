#pragma once
// The networked monsters and what the local avatar carries in the match.
//
//   WeeperCopyGlide      moves the Weeper's copies to the pose that its stream
//                        (weepersyncanimation, game/avatar/anim_sync.hpp) delivers
//   MatchAvatarKit       a scene component that equips the avatars as they spawn:
//                        every copy gets its Health, DamageReceiver (streamed after the
//                        avatar's own values) and AiTarget; this client's own avatar also
//                        gets the page and sight contacts (`player`), the sight shapes
//                        "player1" and "player2", the child collider "_FPSPlayer" the
//                        one-shot triggers look for, and the level's hiding spots
//
// Templates (register_match_templates): "Weeper", the hunting monster that a SpawnG
// spawner of the level brings in (its instances are "Weeper(Clone)"), and "Zombie",
// tagged "Zombie", which the ambush zones spawn. Both run on engine::AiAgent: the master
// thinks and steers, the copies follow its stream.
#include "engine/ai/agent.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class World;
class NetworkView;
}  // namespace hw::engine

namespace hw::game {

// The Weeper's copies glide to the pose its weepersyncanimation stream delivers (the
// stream only stores it).
class WeeperCopyGlide : public engine::Component {
 public:
  float smoothing = 10.0f;  // 1/s, how fast a copy closes on the streamed pose

 protected:
  void update() override;

 private:
  bool has_stream_ = false;  // the stream's pose starts at zero until the first delivery
};

class MatchAvatarKit : public engine::Component {
 public:
  // The avatar this kit equipped last (empty until it spawns).
  engine::Ref<engine::GameObject> equipped;

 protected:
  void update() override;

 private:
  void equip_copy(engine::GameObject& avatar, engine::NetworkView& view);
  void equip(engine::GameObject& avatar);
};

// The kinds of the two AI templates.
engine::AiKind weeper_kind();
engine::AiKind zombie_kind();

void register_match_templates(engine::World& world);

}  // namespace hw::game
