#include "music.h"

// In a section of its own on pages of its own: read-ahead for the data that start-up touches
// does not drag the music in with it.
asm(".pushsection .xh_music, \"a\"\n"
    ".balign 4096\n"
    "xh_music_begin:\n"
    ".incbin \"" XH_MUSIC_FILE
    "\"\n"
    "xh_music_end:\n"
    ".balign 4096\n"
    ".popsection\n");

extern "C" const char xh_music_begin[];
extern "C" const char xh_music_end[];

namespace resources {

std::string_view reminderMusic() {
  return {xh_music_begin, static_cast<std::size_t>(xh_music_end - xh_music_begin)};
}

}  // namespace resources
