// The shell the benchmarks install in place of the system's: power actions and program starts
// are only recorded, with their moment, so that no benchmark can ever power the machine off.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace bench {

class RecordingShell final : public shell::Shell {
 public:
  using Clock = std::chrono::steady_clock;
  struct PowerCall {
    int mode;
    bool force;
    Clock::time_point when;
  };

  // True: the desktop folder and the shortcut go to the system's shell, as for a user.
  // False: there is no desktop folder, so no shortcut is written.
  explicit RecordingShell(bool realDesktop = false)
      : system_(realDesktop ? shell::makeSystemShell() : nullptr) {
    shell::setShell(this);
  }
  ~RecordingShell() override { shell::setShell(nullptr); }
  RecordingShell(const RecordingShell&) = delete;
  RecordingShell& operator=(const RecordingShell&) = delete;

  std::string desktopFolder() override { return system_ ? system_->desktopFolder() : ""; }
  bool createShortcut(const std::string& file, const std::string& target,
                      const std::string& description, const std::string& arguments,
                      const std::string& workingDirectory) override {
    return system_ &&
           system_->createShortcut(file, target, description, arguments, workingDirectory);
  }
  bool startProgram(const std::string& commandLine) override {
    startedPrograms.push_back(commandLine);
    return true;
  }
  void shutDown(int mode, bool force) override {
    powerCalls.push_back({mode, force, Clock::now()});
  }

  std::vector<PowerCall> powerCalls;
  std::vector<std::string> startedPrograms;

 private:
  std::unique_ptr<shell::Shell> system_;
};

}  // namespace bench
