// The player in use: the system's, or one a test has installed.
#include "audio/player.h"

#include "audio/sdl_player.h"

namespace audio {
namespace {

Player* installed = nullptr;

}  // namespace

Player& player() {
  return installed != nullptr ? *installed : sdlPlayer();
}

void setPlayer(Player* player) {
  installed = player;
}

}  // namespace audio
