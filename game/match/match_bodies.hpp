#pragma once
// The Weeper's generated body and the poses the match gives players' bodies.
//
// The Weeper: 2.55 m tall, thin, with arms that hang to its knees and long fingers; pale
// skin, black eye holes and mouth, a dark rag over its shoulders. Its motions (walk,
// search, chase, kill, death) play under its Animator: the level monster's "Walk" blends
// search, walk and chase by "velocity" (its walk state's footstep events fall on the
// feet), the networked Weeper's by "Speed"; "Kill" / "Attack" lunge, "Dead" collapses.
//
// WeeperBody builds the body on the object and follows what the monster does: the level
// monster's kill plays "Kill" (its state machine has no animation of its own for it), and
// the networked Weeper's steps quicken with its speed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "game/avatar/humanoid.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

enum class WeeperPart { Skin, Dark, Rags, Count };
inline constexpr int kWeeperParts = static_cast<int>(WeeperPart::Count);
inline constexpr std::uint32_t kWeeperSeed = 0x3eeb3e7u;

BodyShape weeper_shape();

struct WeeperBodyData {
  engine::anim::SkeletonRef skeleton;
  std::array<engine::SkinnedMeshRef, kWeeperParts> parts;
};
// Pure: the same seed gives the same body.
WeeperBodyData generate_weeper(std::uint32_t seed);
// The motions, blended along `speed_parameter` with the walk at `walk_speed` and the chase
// at `chase_speed`, the kill under `kill_state`.
std::vector<engine::anim::Motion> weeper_motions(const std::string& speed_parameter, float walk_speed,
                                                 float chase_speed, const std::string& kill_state);

class WeeperBody : public engine::Component {
 public:
  std::string speed_parameter = "velocity";
  float walk_speed = 0.5f;   // m/s at which the walk plays alone
  float chase_speed = 1.5f;  // and the chase
  std::string kill_state = "Kill";
  // Sets the Animator's speed from the ground speed (for a body whose AI does not).
  bool pace_steps = false;
  std::uint32_t seed = kWeeperSeed;

 protected:
  void on_first_active() override;
  void update() override;

 private:
  bool killing_ = false;
};

// The Weeper's skinned parts as children of `root` ("WeeperSkin", "WeeperDark",
// "WeeperRags"), its SkeletalAnimator and WeeperBody; the root needs an Animator.
WeeperBody& add_weeper_body(engine::World& world, engine::GameObject& root, int layer);

// Zombies: generated people with grey-green skin in dark rags, shambling with their arms
// held out ("Walk", by the AI's "Speed") and grabbing ("Attack"). ZombieBody builds the body
// on the parts add_zombie_body makes.
class ZombieBody : public engine::Component {
 public:
  float walk_speed = 0.8f;  // m/s at which the shamble plays alone
  float run_speed = 2.2f;
  std::uint32_t seed = 0x20b1e5u;

 protected:
  void on_first_active() override;
  void update() override;
};
ZombieBody& add_zombie_body(engine::World& world, engine::GameObject& root, int layer);

// Players' bodies standing in a hiding spot crouch: the animator bool "Hide" of every
// avatar follows whether it stands inside a hiding spot's volume. Run once a frame.
void mark_hiding_avatars(engine::World& world);

}  // namespace hw::game
