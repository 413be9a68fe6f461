// Runs this test program again in a fresh process. runTestInChild reruns the current test with
// another audio driver: the only way to meet SDL before it has opened a device; the child sees
// XH_TEST_CHILD=1 and takes its branch. runSelfInChild starts the program with variables of
// its own, for a child that must take its road before anything of the test runner.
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

// "exit N" or "signal N", as the child ended. `args` follow the program's name; each of `env`
// ("NAME=value") is added to this process's environment, in place of a variable of that name.
// The child starts in `dir` when one is given: the program makes its own folder the current
// one, and an earlier test's may be gone.
inline std::string runSelfInChild(std::vector<std::string> args,
                                  const std::vector<std::string>& env,
                                  const std::string& dir = {}) {
  std::string self = "/proc/self/exe";
  std::vector<char*> argv = {self.data()};
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var = *e;
    bool replaced = false;
    for (const std::string& own : env)
      replaced = replaced || var.starts_with(own.substr(0, own.find('=') + 1));
    if (!replaced) vars.emplace_back(var);
  }
  vars.insert(vars.end(), env.begin(), env.end());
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

// "exit 0" when the child passed and ended cleanly.
inline std::string runTestInChild(const std::string& driver, const std::string& dir = {}) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return runSelfInChild(
      {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
      {"SDL_AUDIODRIVER=" + driver, "XH_TEST_CHILD=1"}, dir);
}

}  // namespace testing_support
