// A recording stand-in for the MP3 player: it remembers every play, pause and resume, keeps
// the player's states without making a sound, and ends the music when a test says so.
// ScopedFakePlayer installs one.
#pragma once

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/player.h"

namespace audio {

inline void PrintTo(Player::State state, std::ostream* out) {
  constexpr const char* kNames[] = {"None", "Playing", "Paused", "Stopped"};
  *out << kNames[static_cast<int>(state)];
}

class FakePlayer final : public Player {
 public:
  struct PlayCall {
    int count;
    std::string file;
  };

  std::vector<PlayCall> plays;
  int pauses = 0;
  int resumes = 0;
  // Runs inside play(), before the state changes: lets a test look at the world as the player
  // finds it.
  std::function<void(const PlayCall&)> onPlay;

  // A count below 1, or a file that is missing, empty or no file at all, plays nothing.
  void play(int count, const std::string& file) override {
    plays.push_back({count, file});
    if (onPlay) onPlay(plays.back());
    std::ifstream in(file, std::ios::binary);
    state_ = count >= 1 && in && in.peek() != std::ifstream::traits_type::eof() ? State::Playing
                                                                                : State::None;
  }

  void pause() override {
    ++pauses;
    if (state_ == State::Playing) state_ = State::Paused;
  }

  void resume() override {
    ++resumes;
    if (state_ == State::Paused) state_ = State::Playing;
  }

  State state() override { return state_; }

  // The music plays to its end; a paused music does not end.
  void finish() {
    if (state_ == State::Playing) state_ = State::Stopped;
  }

 private:
  State state_ = State::None;
};

// Installs a FakePlayer for the lifetime of this object and restores the system's after.
class ScopedFakePlayer {
 public:
  ScopedFakePlayer() { setPlayer(&fake_); }
  ~ScopedFakePlayer() { setPlayer(nullptr); }
  ScopedFakePlayer(const ScopedFakePlayer&) = delete;
  ScopedFakePlayer& operator=(const ScopedFakePlayer&) = delete;

  FakePlayer& operator*() { return fake_; }
  FakePlayer* operator->() { return &fake_; }

 private:
  FakePlayer fake_;
};

}  // namespace audio
