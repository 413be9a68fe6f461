// The reminder music carried in the program: an MP3 stream, kept apart from the other embedded
// data so that its pages are only read when a reminder plays it.
#pragma once

#include <string_view>

namespace resources {

std::string_view reminderMusic();

}  // namespace resources
