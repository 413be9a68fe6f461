// The MP3 player of the program: one music at a time, played in the background. One
// implementation per system; tests install another through setPlayer.
#pragma once

#include <string>

namespace audio {

class Player {
 public:
  // None before the first play (or after a play found nothing it could play), Stopped after
  // the music's end.
  enum class State { None, Playing, Paused, Stopped };

  virtual ~Player() = default;

  // Removes the earlier music whatever its state, then plays the file count times from its start
  // in the background. No audio device, a file it cannot play or a count below 1: silence.
  virtual void play(int count, const std::string& file) = 0;
  // A playing music halts where it is and can be resumed.
  // In every other state nothing happens.
  virtual void pause() = 0;
  // A paused music goes on from where it was paused.
  // In every other state nothing happens.
  virtual void resume() = 0;
  // Where the current music stands; a music that has played to its end is Stopped and stays so
  // until the next play.
  virtual State state() = 0;
};

// The one player of the program: the system's, made on first use, unless a test has installed
// another. Call it from one thread only.
Player& player();
// Installs a player (not owned); nullptr restores the system's.
void setPlayer(Player* player);

}  // namespace audio
