// The channel between one user's programs: a socket file left by a program
// that was killed is taken over, a name already answered is not, requests
// follow one another on one connection, and an overlong request is cut off.
// Callers run on a thread of their own; the listener answers from this
// thread's event loop.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/local_channel/local_channel.h"

namespace vantic {
namespace {

class LocalChannelTest : public ::testing::Test {
 protected:
  LocalChannelTest() {
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
  }
  ~LocalChannelTest() override {
    if (previous_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
  }

  // Runs `call` on another thread while this one answers; true when it ended.
  static bool whileAnswering(const std::function<void()>& call) {
    std::atomic<bool> done = false;
    std::thread caller([&] {
      call();
      done = true;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    caller.join();
    return done;
  }

  // An echo that counts what it was asked.
  LocalChannel echo{[this](const QByteArray& request) {
    ++asked;
    return "echo " + request;
  }};
  int asked = 0;

 private:
  QTemporaryDir runtime_;
  std::string previous_;
};

// What a program killed while listening leaves behind: a socket file that
// nobody accepts on.
void leaveDeadSocket(const QString& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  QByteArray native = path.toLocal8Bit();
  std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ::close(fd);
}

TEST_F(LocalChannelTest, ASocketLeftByAKilledProgramIsTakenOver) {
  QString path = LocalChannel::pathFor("editor");
  leaveDeadSocket(path);
  EXPECT_TRUE(ChannelCall(path).refused());

  EXPECT_EQ(echo.claim("editor", "RAISE"), LocalChannel::Claim::Listening);
  EXPECT_EQ(echo.path(), path);
  std::optional<QByteArray> reply;
  ASSERT_TRUE(whileAnswering([&] { reply = ChannelCall(path).ask("hello"); }));
  EXPECT_EQ(reply, "echo hello");
  // Only this user may connect.
  struct stat info {};
  ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(LocalChannelTest, ANameThatIsAnsweredStaysWithItsProgram) {
  QString path = LocalChannel::pathFor("help");
  ASSERT_TRUE(echo.listen(path));
  std::optional<LocalChannel::Claim> second;
  bool listened = true;
  ASSERT_TRUE(whileAnswering([&] {
    LocalChannel other([](const QByteArray&) { return QByteArray("other"); });
    listened = other.listen(path);
    second = other.claim("help", "RAISE");
  }));
  EXPECT_FALSE(listened);
  EXPECT_EQ(second, LocalChannel::Claim::Running);
  EXPECT_EQ(asked, 1);  // the claim's request reached the first
  std::optional<QByteArray> reply;
  ASSERT_TRUE(whileAnswering([&] { reply = ChannelCall(path).ask("still"); }));
  EXPECT_EQ(reply, "echo still");
}

TEST_F(LocalChannelTest, RequestsFollowOneAnotherOnOneConnection) {
  ASSERT_TRUE(echo.listen(LocalChannel::pathFor("run-1")));
  std::optional<QByteArray> first, second;
  ASSERT_TRUE(whileAnswering([&] {
    ChannelCall call(echo.path());
    first = call.ask("one");
    second = call.ask("two\nlines");  // a line end inside is sent as a space
  }));
  EXPECT_EQ(first, "echo one");
  EXPECT_EQ(second, "echo two lines");
  EXPECT_EQ(asked, 2);
}

TEST_F(LocalChannelTest, AnOverlongRequestIsCutOff) {
  ASSERT_TRUE(echo.listen(LocalChannel::pathFor("help")));
  std::optional<QByteArray> reply = "none yet";
  ASSERT_TRUE(whileAnswering([&] { reply = ChannelCall(echo.path()).ask(QByteArray(200 * 1024, 'x')); }));
  EXPECT_EQ(reply, std::nullopt);
  EXPECT_EQ(asked, 0);
}

TEST_F(LocalChannelTest, WithoutAFolderNobodyIsMet) {
  ::setenv("XDG_RUNTIME_DIR", "/proc/self", 1);  // a folder where none can be made
  EXPECT_EQ(LocalChannel::pathFor("editor"), "");
  EXPECT_EQ(echo.claim("editor", "RAISE"), LocalChannel::Claim::Alone);
  EXPECT_FALSE(ChannelCall(LocalChannel::pathFor("editor")).connected());
}

}  // namespace
}  // namespace vantic

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
