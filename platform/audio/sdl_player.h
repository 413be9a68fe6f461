// The player over SDL2_mixer; SDL's headers stay inside its .cpp. SDL_mixer plays one music for
// the whole process, so there is only this one instance.
#pragma once

#include "audio/player.h"

namespace audio {

// The process's SDL player, made on first use; it closes the audio device at exit.
Player& sdlPlayer();

}  // namespace audio
