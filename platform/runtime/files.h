// Files as the program uses them: whether a name exists or is a readable file, and writing a
// whole file.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// True for a file or a directory of that name, or a symbolic link wherever it points.
bool fileExists(const std::string& name);
// True for an ordinary file that can be opened for reading; a FIFO or a device of that name is
// none, and looking does not wait on it.
bool isReadableFile(const std::string& name);
// Creates or replaces the file with the bytes; the old content stays whole until the new one
// is complete. True when done.
bool writeFile(const std::string& name, std::string_view bytes);
// A path in the program directory: the directory, the separator and the name.
std::string programPath(std::string_view fileName);

}  // namespace rt
