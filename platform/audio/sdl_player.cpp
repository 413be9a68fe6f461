// The player over SDL2_mixer. The library and the audio device are loaded at the first play, so
// that start-up pays for neither; without them, or without a device or driver, the player stays
// silent for the rest of the process.
#include "audio/sdl_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>

namespace audio {
namespace {

#define XH_SDL_CALLS(X)                                                                           \
  X(SDL_SetHint)                                                                                  \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_Quit) X(Mix_Init) X(Mix_Quit)    \
      X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_HookMusicFinished) X(Mix_LoadMUS) X(Mix_FreeMusic) \
          X(Mix_PlayMusic) X(Mix_HaltMusic) X(Mix_PauseMusic) X(Mix_ResumeMusic)

// The calls of SDL2_mixer (and of SDL, which it brings along), looked up once.
struct Sdl {
#define XH_POINTER(name) decltype(&::name) name = nullptr;
  XH_SDL_CALLS(XH_POINTER)
#undef XH_POINTER

  bool load() {
    void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
#define XH_LOOK_UP(name)                                             \
  name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!name) return false;
    XH_SDL_CALLS(XH_LOOK_UP)
#undef XH_LOOK_UP
    return true;
  }
};

Sdl sdl;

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
    music_ = sdl.Mix_LoadMUS(file.c_str());
    if (music_ == nullptr) return;
    musicEnded.store(false, std::memory_order_release);
    // SDL_mixer 2 counts plays here, not repeats: 1 plays once (0 would too, -1 is forever).
    if (sdl.Mix_PlayMusic(music_, count) != 0) {
      sdl.Mix_FreeMusic(music_);
      music_ = nullptr;
      return;
    }
    state_ = State::Playing;
  }

  void pause() override {
    if (state() != State::Playing) return;
    sdl.Mix_PauseMusic();
    // Should the end have come just before the pause, state() still reports Stopped.
    state_ = State::Paused;
  }

  void resume() override {
    // Only a paused music goes on; after its end there is nothing to resume.
    if (state() != State::Paused) return;
    sdl.Mix_ResumeMusic();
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
    if (!sdl.load()) return false;
    // The program's own signal handling stays as it is.
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdl.Mix_Init(MIX_INIT_MP3);
    if (sdl.Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
      sdl.Mix_Quit();
      sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    sdl.Mix_HookMusicFinished(&onMusicFinished);
    return true;
  }

  // Halts and frees the earlier music, whatever its state.
  void removeMusic() {
    if (music_ != nullptr) {
      sdl.Mix_HaltMusic();
      sdl.Mix_FreeMusic(music_);
      music_ = nullptr;
    }
    state_ = State::None;
  }

  void closeDevice() {
    if (device_ != Device::Open) return;
    sdl.Mix_HookMusicFinished(nullptr);
    removeMusic();
    sdl.Mix_CloseAudio();
    sdl.Mix_Quit();
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (sdl.SDL_WasInit(SDL_INIT_EVERYTHING) == 0) sdl.SDL_Quit();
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
