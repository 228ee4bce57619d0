#pragma once
// The sound every retained-interface button makes when it is clicked. One per world
// (`world.shared<ButtonFeedback>()`); the game sets the clip at start, and no clip means
// silent buttons. Played flat, through the default mixer, before the button's handlers run
// (a handler that loads another scene does not cut it off).
#include "engine/audio/audio_clip.hpp"

namespace hw::engine::ui {

struct ButtonFeedback {
  audio::ClipRef click;
  float volume = 0.5f;
};

}  // namespace hw::engine::ui
