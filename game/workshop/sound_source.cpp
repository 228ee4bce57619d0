/*
 * Starting a sound sets its playing flag and counts the call.
 */
#include "game/workshop/sound_source.hpp"

namespace hw::game::workshop {

void SoundSource::play() {
  playing_ = true;
  ++play_count_;
}

}  // namespace hw::game::workshop
