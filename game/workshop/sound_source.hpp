#pragma once
// The workshop's sounds (mount, unmount, error, doors, buying, spraying, the engine loop)
// are sources placed in the scene and played by reference. SoundRef is the one name the
// workshop uses for such a reference, so binding it to the engine's audio sources is a
// change of this header only.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::game::workshop {

namespace eng = ::hw::engine;

// A scene sound: a named clip played as a one-shot or loop. Counts what it played so a
// headless run can tell which sounds went off.
class SoundSource : public eng::Component {
 public:
  std::string clip;
  bool loop = false;

  void play();
  void stop() { playing_ = false; }
  bool is_playing() const { return playing_; }
  int play_count() const { return play_count_; }

 private:
  bool playing_ = false;
  int play_count_ = 0;
};

using SoundRef = eng::Ref<SoundSource>;

}  // namespace hw::game::workshop
