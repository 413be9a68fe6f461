// Our own writer of Windows Shell Link (.lnk) files: a header, the link info with the
// target's local path, and the description, working directory and arguments strings.
// Plain C++: it needs nothing of Qt.
#pragma once

#include <string>

namespace shell {

struct ShellLinkFields {
  std::string target;  // the linked file's path, UTF-8
  std::string description;
  std::string arguments;  // none are written when empty
  std::string workingDirectory;
};

// The window state every shortcut is given (SW_SHOW).
inline constexpr unsigned kShortcutShowCommand = 5;

// Writes the link to a new file `file`, exactly as named. False on any failure (a text that is
// not UTF-8 or is too long, an empty target, anything already under that name, a symbolic link
// included, the file cannot be written); a file left half-written is removed. Never throws.
bool writeShellLink(const std::string& file, const ShellLinkFields& fields) noexcept;

}  // namespace shell
