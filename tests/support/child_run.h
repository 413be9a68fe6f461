// Runs the current test again in a fresh process with another audio driver: the only way to
// meet SDL before it has opened a device. The child sees XH_TEST_CHILD=1 and takes its branch.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace testing_support {

inline bool inTestChild() {
  return std::getenv("XH_TEST_CHILD") != nullptr;
}

// "exit 0" when the child passed and ended cleanly. The child starts in `dir` when one is
// given: the program makes its own folder the current one, and an earlier test's may be gone.
inline std::string runTestInChild(const std::string& driver, const std::string& dir = {}) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::string self = "/proc/self/exe";
  std::vector<char*> argv = {self.data(), filter.data(), nullptr};
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var = *e;
    if (!var.starts_with("SDL_AUDIODRIVER=") && !var.starts_with("XH_TEST_CHILD="))
      vars.emplace_back(var);
  }
  vars.push_back("SDL_AUDIODRIVER=" + driver);
  vars.push_back("XH_TEST_CHILD=1");
  std::vector<char*> envp;
  for (std::string& var : vars)
    envp.push_back(var.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return "no child started";
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "child lost";
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

}  // namespace testing_support
