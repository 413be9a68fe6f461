// The shell services the program needs of the desktop: power actions, the desktop folder,
// shortcut files and starting another program. One implementation per system; tests install
// a recording fake through setShell.
#pragma once

#include <memory>
#include <string>

namespace shell {

class Shell {
 public:
  virtual ~Shell() = default;

  // The user's desktop folder with a trailing separator, or "" when there is none.
  virtual std::string desktopFolder() = 0;
  // Saves a Shell Link (.lnk) file; ".lnk" is appended when the last component of `file` has
  // no ".". True when the file was saved.
  virtual bool createShortcut(const std::string& file, const std::string& target,
                              const std::string& description, const std::string& arguments,
                              const std::string& workingDirectory) = 0;
  // Splits the command line into words without a shell and starts it without waiting. The
  // first word must be the absolute path of an executable. False when nothing was started.
  virtual bool startProgram(const std::string& commandLine) = 0;
  // Mode 1 powers off, 2 restarts, 4 suspends; force ignores other programs' vetoes.
  // Failures pass in silence.
  virtual void shutDown(int mode, bool force) = 0;
};

// The shell in use: the system's unless a test has installed another.
Shell& current();
// Installs a shell (not owned); nullptr restores the system's.
void setShell(Shell* shell);
std::unique_ptr<Shell> makeSystemShell();

}  // namespace shell
