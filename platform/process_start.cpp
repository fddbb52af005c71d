/*
 * Starts other programs with posix_spawn, feeds them their input through a socket, and then either
 * leaves them running or polls for their end up to a limit. findProgram resolves the program's
 * path first. spawn then builds the argument list, connects the child's standard input to one end
 * of a socket pair, writes request.input to the other end, and closes both ends on this side.
 * startDetached and runWithin both go through spawn. A child whose status is not collected here is
 * handed to reapLater.
 */
#include "platform/process_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

// This process's environment is passed to the child unchanged.
extern char** environ;

namespace vantic {
namespace {

// runWithin checks this often, so a 20 ms limit gives about four or five checks before it gives
// up.
constexpr auto kPollStep = std::chrono::milliseconds(5);

// stat follows symbolic links, so a link to an executable counts; a directory with its x bits set
// is refused by S_ISREG.
bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Collects the program's exit status once it ends, so that no zombie stays.
void reapLater(pid_t pid) {
  // The thread blocks until the child ends and retries only on EINTR; it is detached, so nothing
  // joins it.
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  // -1 means nothing to close; setting fd to -1 takes the descriptor out of this object's hands.
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The child's signal state is reset: it must not inherit a blocked signal or
// an ignored SIGPIPE or SIGCHLD from this process.
struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // POSIX_SPAWN_SETSID gives the child a session of its own; the empty mask leaves no signal
    // blocked in it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// Starts the program; its standard input is `input`, or nothing.
pid_t spawn(const ProcessRequest& request) {
  std::string program = findProgram(request.program);
  if (program.empty()) return -1;
  std::vector<char*> argv;
  // argv[0] is the name as requested, not the resolved path. The copies give argv writable storage
  // that lives until posix_spawn returns.
  std::string name = request.program;
  argv.push_back(name.data());
  std::vector<std::string> arguments = request.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // A socket rather than a pipe: writing to a child that stopped reading
  // must fail, not raise SIGPIPE in this process.
  int pair[2];
  // Both ends close on exec; the dup2 copy on standard input does not carry the flag, so the child
  // keeps only that one.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  Descriptor ours{pair[0]}, theirs{pair[1]};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs.fd, STDIN_FILENO);
  SpawnAttributes attributes;
  pid_t pid = -1;
  int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes.attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // On failure both Descriptors close their ends on return.
  if (error != 0) return -1;
  ::close(theirs.fd);
  theirs.fd = -1;
  size_t written = 0;
  // This loop continues after partial writes. An error or a zero write stops it, the rest of the
  // input is dropped, and the pid is still returned.
  while (written < request.input.size()) {
    ssize_t n = ::send(ours.fd, request.input.data() + written, request.input.size() - written, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += size_t(n);
  }
  // ours closes here, so the child reads end of input after the data.
  return pid;
}

}  // namespace

std::string findProgram(std::string_view name, const std::string& folder) {
  if (name.empty()) return {};
  std::string wanted(name);
  // A name with a slash is never searched for on PATH.
  if (wanted.find('/') != std::string::npos) return isExecutableFile(wanted) ? wanted : std::string();
  if (!folder.empty() && isExecutableFile(folder + "/" + wanted)) return folder + "/" + wanted;
  const char* path = std::getenv("PATH");
  // An empty PATH is one empty entry, which the loop turns into ".".
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // An empty entry means the current directory: with PATH "/a::/b", "x" is tried as "/a/x",
    // "./x", "/b/x".
    std::string candidate = (entry.empty() ? std::string(".") : std::string(entry)) + "/" + wanted;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

bool startDetached(const ProcessRequest& request) {
  pid_t pid = spawn(request);
  if (pid < 0) return false;
  reapLater(pid);
  return true;
}

ProcessVerdict runWithin(const ProcessRequest& request, std::chrono::milliseconds limit) {
  pid_t pid = spawn(request);
  if (pid < 0) return ProcessVerdict::NotStarted;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    int status = 0;
    // With WNOHANG, 0 means the child is still running.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // A child ended by a signal has WIFEXITED false, so it counts as Failed.
      bool success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      return success ? ProcessVerdict::Succeeded : ProcessVerdict::Failed;
    }
    if (done < 0 && errno != EINTR) return ProcessVerdict::StillRunning;  // reaped elsewhere
    if (std::chrono::steady_clock::now() >= deadline) {
      // Past the deadline the child keeps running; the reaper collects it later.
      reapLater(pid);
      return ProcessVerdict::StillRunning;
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace vantic
