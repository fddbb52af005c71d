// Bus objects on a bus that accepts connections but never answers: a
// silent peer, a process of its own listening on a private socket named as
// the session bus. Creating an object gives 0 once the connect time is over,
// and a close request ends the wait at once however long it may be. (A
// program of its own: Qt keeps one session connection per process, which
// must never have been made to this bus.)
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <QCoreApplication>

#include "builtins/automation/tests/automation_fixture.h"
#include "platform/automation/dbus/bus_objects.h"

namespace vantic::testing {
namespace {

constexpr char16_t kAddress[] = u"dbus:session:org.vantic.TestService/org/vantic/Test#org.vantic.Test";

// Accepts every connection, reads nothing, answers nothing; writes a byte
// to `accepted` for each connection it took.
class SilentPeer {
 public:
  SilentPeer() {
    folder_ = std::filesystem::temp_directory_path() / ("vantic-silent-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::string path = (folder_ / "bus").string();
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0 || pipe(accepted_) != 0)
      std::abort();
    peer_ = fork();
    if (peer_ == 0) {
      close(accepted_[0]);
      while (true) {
        int connection = accept(listener, nullptr, nullptr);
        if (connection >= 0 && write(accepted_[1], "c", 1) != 1) _exit(1);
      }
    }
    close(listener);
    close(accepted_[1]);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
  }
  ~SilentPeer() {
    kill(peer_, SIGTERM);
    waitpid(peer_, nullptr, 0);
    close(accepted_[0]);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Blocks until the peer has taken one more connection.
  bool waitForConnection() {
    char c;
    return read(accepted_[0], &c, 1) == 1;
  }

 private:
  std::filesystem::path folder_;
  pid_t peer_ = -1;
  int accepted_[2] = {-1, -1};
};

class SilentBus : public AutomationTest {
 protected:
  int32_t create(DbusObjects& bus) {
    bus.stopWaitingWhen([this] { return machine.halt.load(); });
    machine.setService<BusObjects>(&bus);
    put(1, i(-3));
    return call("com_create", {s(kAddress), i(int32_t(cell(1)))}).asInt();
  }
  SilentPeer peer;
};

TEST_F(SilentBus, CreatingGivesUpWhenTheConnectTimeIsOver) {
  DbusObjects bus({std::chrono::milliseconds(200), std::chrono::seconds(25)});
  EXPECT_EQ(create(bus), 0);
  EXPECT_TRUE(peer.waitForConnection());
  EXPECT_EQ(at(1).asInt(), -3);
  // Again: Qt never connected, so the bus is tried anew and found silent.
  EXPECT_EQ(create(bus), 0);
}

TEST_F(SilentBus, ACloseRequestEndsTheWait) {
  // Only the close request can end this wait.
  DbusObjects bus({std::chrono::hours(1), std::chrono::hours(1)});
  std::thread closer([this] {
    if (peer.waitForConnection()) machine.halt = true;
  });
  EXPECT_EQ(create(bus), 0);
  closer.join();
  EXPECT_EQ(at(1).asInt(), -3);
  EXPECT_TRUE(host.shown.empty());
}

}  // namespace
}  // namespace vantic::testing

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
