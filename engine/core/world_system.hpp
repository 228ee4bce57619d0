#pragma once
// A service that takes part in the world's frame (network client, interface events,
// physics, navigation, immediate-mode interface, audio). Each system class has one fixed
// slot, given in the table below, and within every phase the world runs its systems in
// slot order, whichever of them was asked for first. A new system adds its slot to
// SystemSlot and a row to the table, and that is where its place in the frame is decided.
#include <cstddef>

namespace hw::engine {

class World;
class GameObject;
class NetworkSystem;
class PhysicsWorld;
class NavSurface;
namespace ui {
class EventSystem;
}
namespace gui {
class GuiSystem;
}
namespace audio {
class AudioSystem;
}
namespace voice {
class VoiceSystem;
}

// The frame order of the systems. Network first: what arrived this frame (remote calls,
// streams, instantiations) is in place before anyone reads input; then interface pointer
// events, so a press on a button is seen before the collider under it; then collider
// pointer notices and the simulation; navigation; the immediate-mode interface; rewarded-video
// events (posted by their provider, delivered on the main thread); audio after everything
// that may start or move a sound; voice last, its speakers placed where the avatars ended up.
enum class SystemSlot : std::size_t {
  Network,
  InterfaceEvents,
  Physics,
  Navigation,
  ImmediateGui,
  Ads,
  Audio,
  Voice,
};
inline constexpr std::size_t kSystemSlotCount = static_cast<std::size_t>(SystemSlot::Voice) + 1;

// The slot of each system class.
template <class T>
struct SystemSlotOf;
template <>
struct SystemSlotOf<NetworkSystem> {
  static constexpr SystemSlot value = SystemSlot::Network;
};
template <>
struct SystemSlotOf<ui::EventSystem> {
  static constexpr SystemSlot value = SystemSlot::InterfaceEvents;
};
template <>
struct SystemSlotOf<PhysicsWorld> {
  static constexpr SystemSlot value = SystemSlot::Physics;
};
template <>
struct SystemSlotOf<NavSurface> {
  static constexpr SystemSlot value = SystemSlot::Navigation;
};
template <>
struct SystemSlotOf<gui::GuiSystem> {
  static constexpr SystemSlot value = SystemSlot::ImmediateGui;
};
template <>
struct SystemSlotOf<audio::AudioSystem> {
  static constexpr SystemSlot value = SystemSlot::Audio;
};
template <>
struct SystemSlotOf<voice::VoiceSystem> {
  static constexpr SystemSlot value = SystemSlot::Voice;
};
template <class T>
concept SlottedSystem = requires {
  SystemSlotOf<T>::value;
};

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // 1. After input is sampled: service the network client, deliver its callbacks, then
  //    pointer events on interface elements and colliders.
  virtual void frame_begin(World&) {}
  // 2. Once per fixed step, after every component's fixed_update: step the simulation
  //    and deliver trigger and collision notices.
  virtual void physics_step(World&, float dt_s) {}
  // 3. After the late step.
  virtual void frame_late(World&) {}
  // 4. Outgoing state streams, drawing, interface passes.
  virtual void send(World&) {}
  virtual void draw(World&) {}
  virtual void interface_passes(World&) {}
  // 5. After destroyed objects are gone.
  virtual void frame_end(World&) {}
  // An object is about to be removed from the world (drop bodies, agents, sources).
  virtual void object_removed(GameObject&) {}
};

}  // namespace hw::engine
