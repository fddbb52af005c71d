// Starts the store_writer helper program as a separate process, and kills
// writers mid-write, for the tests of several processes and of killed ones.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace vantic::testing {

inline std::string writerProgram() { return std::string(VANTIC_TEST_HELPER_DIR) + "/platform-store_writer"; }

// Starts the writer; with `stdoutFd`, its standard output is a pipe whose
// reading end is returned there.
inline pid_t startWriter(const std::vector<std::string>& arguments, int* stdoutFd = nullptr) {
  int fds[2] = {-1, -1};
  if (stdoutFd && pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (stdoutFd) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
    }
    std::string program = writerProgram();
    std::vector<char*> argv{program.data()};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (stdoutFd) {
    close(fds[1]);
    *stdoutFd = fds[0];
  }
  return pid;
}

// The exit status, or 128 + the signal that ended the process.
inline int waitExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// `rounds` times: starts a writer with the arguments for that round, waits
// until it has written once, lets it write a little longer, kills it with
// SIGKILL and runs `check` on what it left.
inline void killWritersInALoop(int rounds, const std::function<std::vector<std::string>(int)>& arguments,
                               const std::function<void()>& check) {
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int out = -1;
    pid_t writer = startWriter(arguments(round), &out);
    ASSERT_GT(writer, 0);
    char ready[8] = {};
    ASSERT_GT(read(out, ready, sizeof ready), 0);  // it has begun writing
    close(out);
    usleep(useconds_t(1000 * (round % 7)));
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    EXPECT_EQ(waitExit(writer), 128 + SIGKILL);
    check();
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace vantic::testing
