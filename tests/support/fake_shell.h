// A recording stand-in for the shell services: it remembers every call, answers with
// configurable values and never powers anything off. ScopedFakeShell installs one.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace shell {

class FakeShell final : public Shell {
 public:
  struct ShortcutCall {
    std::string file;
    std::string target;
    std::string description;
    std::string arguments;
    std::string workingDirectory;
  };

  // What desktopFolder() answers.
  std::string desktop;
  // True: shortcuts are really written by the system shell and its result is returned.
  bool writeShortcuts = false;
  // What createShortcut() answers when shortcuts are only recorded.
  bool shortcutResult = true;
  // What startProgram() answers; nothing is ever started.
  bool startResult = true;

  int desktopFolderCalls = 0;
  std::vector<ShortcutCall> shortcuts;
  std::vector<std::string> startedPrograms;
  std::vector<std::pair<int, bool>> shutDowns;  // (mode, force)

  std::string desktopFolder() override {
    ++desktopFolderCalls;
    return desktop;
  }

  bool createShortcut(const std::string& file, const std::string& target,
                      const std::string& description, const std::string& arguments,
                      const std::string& workingDirectory) override {
    shortcuts.push_back({file, target, description, arguments, workingDirectory});
    if (!writeShortcuts) return shortcutResult;
    if (!writer_) writer_ = makeSystemShell();
    return writer_->createShortcut(file, target, description, arguments, workingDirectory);
  }

  bool startProgram(const std::string& commandLine) override {
    startedPrograms.push_back(commandLine);
    return startResult;
  }

  void shutDown(int mode, bool force) override { shutDowns.emplace_back(mode, force); }

 private:
  std::unique_ptr<Shell> writer_;
};

// Installs a FakeShell for the lifetime of this object and restores the system's after.
class ScopedFakeShell {
 public:
  ScopedFakeShell() { setShell(&fake_); }
  ~ScopedFakeShell() { setShell(nullptr); }
  ScopedFakeShell(const ScopedFakeShell&) = delete;
  ScopedFakeShell& operator=(const ScopedFakeShell&) = delete;

  FakeShell& operator*() { return fake_; }
  FakeShell* operator->() { return &fake_; }

 private:
  FakeShell fake_;
};

}  // namespace shell
