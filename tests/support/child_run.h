// Runs this test program again in a fresh process. runTestInChild reruns the current test with
// another audio driver: the only way to meet SDL before it has opened a device; the child sees
// XH_TEST_CHILD=1 and takes its branch. runSelfInChild starts the program with variables of
// its own, for a child that must take its road before anything of the test runner.
// runSelfLimited starts it under an address-space limit and a deadline, and keeps what it
// wrote to standard error.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_support {

// Built with a sanitizer: its allocator and shadow memory rule out children that limit their
// address space or start with another allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizer = true;
#else
inline constexpr bool kSanitizer = false;
#endif

inline bool inTestChild() {
  return std::getenv("XH_TEST_CHILD") != nullptr;
}

// The program's name and arguments and the environment of a child of this test program:
// `args` follow the name; each of `env` ("NAME=value") is added to this process's environment,
// in place of a variable of that name.
class ChildCommand {
 public:
  ChildCommand(std::vector<std::string> args, const std::vector<std::string>& env)
      : args_(std::move(args)) {
    argv_.push_back(self_.data());
    for (std::string& arg : args_)
      argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view var = *e;
      bool replaced = false;
      for (const std::string& own : env)
        replaced = replaced || var.starts_with(own.substr(0, own.find('=') + 1));
      if (!replaced) vars_.emplace_back(var);
    }
    vars_.insert(vars_.end(), env.begin(), env.end());
    for (std::string& var : vars_)
      envp_.push_back(var.data());
    envp_.push_back(nullptr);
  }
  ChildCommand(const ChildCommand&) = delete;
  ChildCommand& operator=(const ChildCommand&) = delete;

  const char* path() const { return self_.c_str(); }
  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::string self_ = "/proc/self/exe";
  std::vector<std::string> args_;
  std::vector<std::string> vars_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// "exit N" or "signal N", as the child ended. The child starts in `dir` when one is given: the
// program makes its own folder the current one, and an earlier test's may be gone.
inline std::string runSelfInChild(std::vector<std::string> args,
                                  const std::vector<std::string>& env,
                                  const std::string& dir = {}) {
  ChildCommand command(std::move(args), env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, command.path(), &actions, nullptr, command.argv(), command.envp());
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

// How a child run by runSelfLimited ended: "exit N", "signal N", or "timeout" when it was still
// running at its deadline and was killed; and all it wrote to standard error.
struct LimitedRun {
  std::string status;
  std::string standardError;
};

// Runs this test program again, as runSelfInChild does, with its address space limited to
// `addressSpace` bytes from its first instruction (as `prlimit --as` does; 0 leaves it
// unlimited) and no core file; a child still running after `timeout` is killed.
inline LimitedRun runSelfLimited(std::vector<std::string> args, const std::vector<std::string>& env,
                                 std::size_t addressSpace, std::chrono::milliseconds timeout,
                                 const std::string& dir = {}) {
  ChildCommand command(std::move(args), env);
  char errorFile[] = "/tmp/xh-child-stderr-XXXXXX";
  const int error = mkstemp(errorFile);
  if (error < 0) return {"no child started", {}};
  unlink(errorFile);

  // Between fork and exec only calls that are safe there: the test runner has threads.
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (addressSpace != 0) {
      const rlimit limit{addressSpace, addressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
    dup2(error, STDERR_FILENO);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    execve(command.path(), command.argv(), command.envp());
    _exit(127);
  }
  LimitedRun run;
  if (pid < 0) {
    close(error);
    return {"no child started", {}};
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    run.status = "timeout";
  } else if (ended != pid) {
    run.status = "child lost";
  } else if (WIFSIGNALED(status)) {
    run.status = "signal " + std::to_string(WTERMSIG(status));
  } else {
    run.status = "exit " + std::to_string(WEXITSTATUS(status));
  }
  char buffer[4096];
  ssize_t n = 0;
  lseek(error, 0, SEEK_SET);
  while ((n = read(error, buffer, sizeof buffer)) > 0)
    run.standardError.append(buffer, static_cast<std::size_t>(n));
  close(error);
  return run;
}

}  // namespace testing_support
