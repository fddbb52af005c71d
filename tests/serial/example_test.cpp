// Programs that use a serial port, run by vnrun headless with
// `--serial COM1:=pty`: vnrun prints the pseudo-terminal's path, and the test
// plays the device on that path.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads from `fd` until `text` has come (or `ms` pass); what came.
std::string readUntil(int fd, const std::string& text, int ms = 10000) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
    char buffer[512];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

void send(int fd, const std::string& text) { ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size())); }

class SerialExample : public ::testing::Test {
 protected:
  SerialExample() {
    std::string pattern = (fs::temp_directory_path() / "vantic-serial-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    work_ = pattern;
    fs::create_directories(work_ / "root");
    fs::create_directories(work_ / "run");
  }
  ~SerialExample() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // Starts a program with its standard output in `out` and standard error
  // on the pipe `errorPipe_`, in an environment of its own.
  pid_t start(const std::vector<std::string>& arguments, const std::string& out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> environment{"HOME=" + work_.string(), "XDG_RUNTIME_DIR=" + (work_ / "run").string(),
                                         "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    errorPipe_ = pipeEnds[0];
    return pid;
  }

  // Builds `source` and starts it in vnrun with COM1: standing in; the
  // device end of COM1:, or -1.
  int startWithStandIn(const std::string& source, const std::vector<std::string>& options = {}) {
    std::string applet = (work_ / "program.app").string();
    pid_t compiler = start({VNCC_PATH, "-o", applet, source}, (work_ / "vncc.out").string());
    int compiled = wait(compiler);
    close(errorPipe_);
    EXPECT_EQ(compiled, 0) << source;
    if (compiled != 0) return -1;

    std::vector<std::string> arguments{VNRUN_PATH, "--headless", "--root", (work_ / "root").string(), "--serial",
                                       "COM1:=pty"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(applet);
    pid_ = start(arguments, (work_ / "vnrun.out").string());
    const std::string announcement = "vnrun: COM1: is the pseudo-terminal ";
    std::string said = readUntil(errorPipe_, "\n");
    EXPECT_EQ(said.rfind(announcement, 0), 0u) << said;
    if (said.rfind(announcement, 0) != 0) return -1;
    std::string device = said.substr(announcement.size(), said.find('\n') - announcement.size());
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0) << device;
    return fd;
  }

  // vnrun's exit status (after at most ten seconds), with its standard
  // output in `out`.
  int finish(std::string& out) {
    int status = wait(pid_);
    errors_ = readUntil(errorPipe_, "\n", 100);
    pid_ = -1;
    out = fileText((work_ / "vnrun.out").string());
    return status;
  }

  int wait(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -2;
  }

  fs::path work_;
  std::string errors_;
  pid_t pid_ = -1;
  int errorPipe_ = -1;
};

TEST_F(SerialExample, TheGpsReaderTalksToAReceiverLineByLine) {
  int receiver = startWithStandIn(EXAMPLE_SOURCE);
  ASSERT_GE(receiver, 0);
  EXPECT_EQ(readUntil(receiver, "\n"), "$PVNTC,START*33\r\n");

  send(receiver, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  // A checksum that does not match, a line that is no sentence, a sentence
  // the reader does not use.
  send(receiver, "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\nno sentence\r\n");
  send(receiver, "$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*60\r\n");
  // Lines that arrive in pieces, one ended by a line feed alone.
  send(receiver, "$GPGGA,123521,4807.040,N,01131.00");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  send(receiver, "2,E,1,09,0.9,545.6,M,46.9,M,,*42\n$GPGGA,123522,4807.043,N,01131.005,E,2,10,0.8,545.9,M,46.9,M,,*40");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  send(receiver, "\r\n");

  EXPECT_EQ(readUntil(receiver, "STOP*6B\r\n"),
            "$PVNTC,ACK,1*27\r\n$PVNTC,ACK,2*24\r\n$PVNTC,ACK,3*25\r\n$PVNTC,STOP*6B\r\n");
  close(receiver);

  std::string out;
  EXPECT_EQ(finish(out), 0) << errors_;
  EXPECT_EQ(out, fileText(EXAMPLE_OUTPUT)) << errors_;
}

TEST_F(SerialExample, TheBackgroundWatchQueuesEvent12AndEndsAtShutdown) {
  // Headless runs close the window once the program waits for input and the
  // input script has nothing more; this one lets the device answer first.
  std::string script = (work_ / "input.txt").string();
  std::ofstream(script) << "wait 5000\n";
  int device = startWithStandIn(PORT_EVENTS_SOURCE, {"--input", script});
  ASSERT_GE(device, 0);
  EXPECT_EQ(readUntil(device, "\n"), "ready\n");
  send(device, "x");
  std::string out;
  // The second watch never sees an event; the run still ends at once.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(finish(out), 0) << errors_;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(out, "event 12 window 1 message 12 mask 1 handle 1\nread x\n") << errors_;
  close(device);
}

}  // namespace
