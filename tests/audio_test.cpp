// Tests of the MP3 player over the real SDL2_mixer on SDL's dummy driver, which plays in real
// time: the music's states, where a paused and a restarted music stand, the end of the music,
// files it cannot play, and a process with no audio driver at all.
//
// fixtures/short.mp3 is 0.3 s of an 880 Hz tone, 44.1 kHz stereo at 128 kbit/s, made with
//   sox -n -r 44100 -c 2 -b 16 -t wav - synth 0.3 sine 880 vol 0.5 | lame --quiet -b 128 -
//   short.mp3
#include <gtest/gtest.h>

#include "support/child_run.h"

#include <SDL_mixer.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/player.h"

extern char** environ;

namespace audio {

void PrintTo(Player::State state, std::ostream* out) {
  constexpr const char* kNames[] = {"None", "Playing", "Paused", "Stopped"};
  *out << kNames[static_cast<int>(state)];
}

}  // namespace audio

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using State = audio::Player::State;

const std::string kShortMusic = XH_AUDIO_FIXTURES "/short.mp3";  // 0.3 s
const std::string kReminderMusic = XH_REMINDER_MUSIC;            // about 42 s

// Seconds into the music that SDL_mixer plays now; the player keeps no position of its own.
double position() {
  return Mix_GetMusicPosition(nullptr);
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Plays the reminder music and waits until it is well past its start.
void playReminderMusicFor(double seconds) {
  audio::player().play(1, kReminderMusic);
  ASSERT_EQ(audio::player().state(), State::Playing);
  ASSERT_TRUE(waitFor([&] { return position() >= seconds; }))
      << "expected the music to reach " << seconds << " s, it stands at " << position() << " s";
}

class AudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("xh-audio-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(AudioTest, ReminderMusicPausesWhereItIsAndResumesFromThere) {
  playReminderMusicFor(0.3);

  audio::player().pause();
  ASSERT_EQ(audio::player().state(), State::Paused);
  const double pausedAt = position();

  // The paused music outlives the calls that paused it: it waits where it stands, and a second
  // pause changes nothing.
  std::this_thread::sleep_for(300ms);
  audio::player().pause();
  EXPECT_EQ(audio::player().state(), State::Paused);
  EXPECT_DOUBLE_EQ(position(), pausedAt) << "a paused music must not go on";

  audio::player().resume();
  EXPECT_EQ(audio::player().state(), State::Playing);
  EXPECT_GE(position(), pausedAt) << "resume must go on from the pause, not restart";
  EXPECT_TRUE(waitFor([&] { return position() >= pausedAt + 0.2; }))
      << "expected the music to go on past " << pausedAt + 0.2 << " s, it stands at " << position()
      << " s";

  audio::player().resume();  // a playing music: nothing happens
  EXPECT_EQ(audio::player().state(), State::Playing);
  EXPECT_GE(position(), pausedAt + 0.2);
}

TEST_F(AudioTest, PlayStartsTheNewMusicFromItsStartWhateverTheEarlierState) {
  struct Case {
    const char* earlier;
    std::function<void()> reach;
  };
  const Case cases[] = {
      {"playing", [] { playReminderMusicFor(0.5); }},
      {"paused",
       [] {
         playReminderMusicFor(0.5);
         audio::player().pause();
       }},
      {"stopped",
       [] {
         audio::player().play(1, kShortMusic);
         ASSERT_TRUE(waitFor([] { return audio::player().state() == State::Stopped; }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("earlier music ") + c.earlier);
    c.reach();
    const auto played = std::chrono::steady_clock::now();
    audio::player().play(1, kReminderMusic);
    EXPECT_EQ(audio::player().state(), State::Playing);
    // From its start: no further in than the time since the play and one of SDL's buffers,
    // however long this thread waited meanwhile; the earlier music stood at 0.5 s or more.
    const double at = position();
    const double since =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    EXPECT_LE(at, since + 0.15) << "expected the new music at its start, " << since
                                << " s after the play; it stands at " << at << " s";
    EXPECT_TRUE(waitFor([] { return position() >= 0.2; }))
        << "expected the new music to play on, it stands at " << position() << " s";
  }
}

TEST_F(AudioTest, MusicThatHasEndedStaysStopped) {
  // The program directory may have any name; SDL gets the path as UTF-8.
  const fs::path file = dir_ / "溪禾 定时" / "waw.mp3";
  fs::create_directories(file.parent_path());
  fs::copy_file(kShortMusic, file);

  audio::player().play(1, file.string());
  EXPECT_EQ(audio::player().state(), State::Playing);
  ASSERT_TRUE(waitFor([] { return audio::player().state() == State::Stopped; }))
      << "expected the 0.3 s music to end, its state is "
      << testing::PrintToString(audio::player().state());

  audio::player().pause();
  EXPECT_EQ(audio::player().state(), State::Stopped);
  audio::player().resume();
  EXPECT_EQ(audio::player().state(), State::Stopped);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(audio::player().state(), State::Stopped);
  EXPECT_EQ(Mix_PlayingMusic(), 0) << "resume after the end must not start the music again";
}

TEST_F(AudioTest, CountIsTheNumberOfPlays) {
  // The dummy driver plays in real time, so n plays of 0.3 s cannot end before n × 0.3 s.
  for (const int count : {1, 3}) {
    SCOPED_TRACE("count " + std::to_string(count));
    const auto start = std::chrono::steady_clock::now();
    audio::player().play(count, kShortMusic);
    ASSERT_TRUE(waitFor([] { return audio::player().state() == State::Stopped; }, 10s));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, count * 250ms)
        << "ended after " << std::chrono::duration<double>(took).count() << " s";
  }
}

TEST_F(AudioTest, WhatCannotBePlayedRemovesTheEarlierMusicAndIsSilent) {
  std::ofstream(dir_ / "empty.mp3").close();
  std::ofstream(dir_ / "text.mp3") << "not an MP3 stream\n";
  fs::create_directory(dir_ / "folder.mp3");

  struct Case {
    const char* what;
    int count;
    fs::path file;
  };
  const Case cases[] = {
      {"a missing file", 1, dir_ / "missing.mp3"},
      {"an empty file", 1, dir_ / "empty.mp3"},
      {"a text file", 1, dir_ / "text.mp3"},
      {"a folder", 1, dir_ / "folder.mp3"},
      {"count 0", 0, kShortMusic},
      {"count -1", -1, kShortMusic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    playReminderMusicFor(0.0);
    audio::player().play(c.count, c.file.string());
    EXPECT_EQ(audio::player().state(), State::None);
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "the earlier music must be gone";
    audio::player().pause();
    audio::player().resume();
    EXPECT_EQ(audio::player().state(), State::None);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
  }
}

using testing_support::inTestChild;
using testing_support::runTestInChild;

TEST(AudioProcess, NoAudioDriverMeansSilence) {
  if (inTestChild()) {
    audio::Player& player = audio::player();
    player.play(1, kReminderMusic);
    EXPECT_EQ(player.state(), State::None);
    player.pause();
    player.resume();
    EXPECT_EQ(player.state(), State::None);
    player.play(1, kShortMusic);
    EXPECT_EQ(player.state(), State::None);
    return;
  }
  EXPECT_EQ(runTestInChild("no-such-driver"), "exit 0");
}

TEST(AudioProcess, EndsCleanlyWhileMusicPlays) {
  if (inTestChild()) {
    audio::player().play(1, kReminderMusic);
    EXPECT_EQ(audio::player().state(), State::Playing);
    return;  // the process ends with the music playing
  }
  EXPECT_EQ(runTestInChild("dummy"), "exit 0");
}

}  // namespace
