#pragma once
// The workshop's sounds (mount, unmount, error, doors, buying, spraying, the engine loop)
// are audio sources placed in the scene and played by reference; a reference to a source
// that has gone reads as unset, and the rules then log the missing sound.
#include "engine/audio/audio_source.hpp"
#include "engine/core/ref.hpp"

namespace hw::game::workshop {

using SoundSource = ::hw::engine::audio::AudioSource;
using SoundRef = ::hw::engine::Ref<SoundSource>;

}  // namespace hw::game::workshop
