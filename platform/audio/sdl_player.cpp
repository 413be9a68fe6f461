// The player over SDL2_mixer. The audio device opens at the first play; when there is no device
// or no driver the player stays silent for the rest of the process.
#include "audio/sdl_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

namespace audio {
namespace {

// Set when the music ends, on SDL's audio thread, and by our own halts; SDL_mixer must not be
// called from there, so the ending is only noted and picked up by state().
std::atomic<bool> musicEnded{false};

void SDLCALL onMusicFinished() {
  musicEnded.store(true, std::memory_order_release);
}

class SdlPlayer final : public Player {
 public:
  SdlPlayer() = default;
  SdlPlayer(const SdlPlayer&) = delete;
  SdlPlayer& operator=(const SdlPlayer&) = delete;
  ~SdlPlayer() override { closeDevice(); }

  void play(int count, const std::string& file) override {
    removeMusic();
    if (count < 1 || !deviceOpen()) return;
    music_ = Mix_LoadMUS(file.c_str());
    if (music_ == nullptr) return;
    musicEnded.store(false, std::memory_order_release);
    // SDL_mixer 2 counts plays here, not repeats: 1 plays once (0 would too, -1 is forever).
    if (Mix_PlayMusic(music_, count) != 0) {
      Mix_FreeMusic(music_);
      music_ = nullptr;
      return;
    }
    state_ = State::Playing;
  }

  void pause() override {
    if (state() != State::Playing) return;
    Mix_PauseMusic();
    // Should the end have come just before the pause, state() still reports Stopped.
    state_ = State::Paused;
  }

  void resume() override {
    // Only a paused music goes on; after its end there is nothing to resume.
    if (state() != State::Paused) return;
    Mix_ResumeMusic();
    state_ = State::Playing;
  }

  State state() override {
    if ((state_ == State::Playing || state_ == State::Paused) &&
        musicEnded.load(std::memory_order_acquire)) {
      state_ = State::Stopped;
    }
    return state_;
  }

 private:
  enum class Device { Closed, Open, Unavailable };

  bool deviceOpen() {
    if (device_ == Device::Closed) device_ = openDevice() ? Device::Open : Device::Unavailable;
    return device_ == Device::Open;
  }

  static bool openDevice() {
    // The program's own signal handling stays as it is.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_HookMusicFinished(&onMusicFinished);
    return true;
  }

  // Halts and frees the earlier music, whatever its state.
  void removeMusic() {
    if (music_ != nullptr) {
      Mix_HaltMusic();
      Mix_FreeMusic(music_);
      music_ = nullptr;
    }
    state_ = State::None;
  }

  void closeDevice() {
    if (device_ != Device::Open) return;
    Mix_HookMusicFinished(nullptr);
    removeMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    device_ = Device::Closed;
  }

  Device device_ = Device::Closed;
  Mix_Music* music_ = nullptr;
  State state_ = State::None;
};

}  // namespace

Player& sdlPlayer() {
  static SdlPlayer player;
  return player;
}

}  // namespace audio
