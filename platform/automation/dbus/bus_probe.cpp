#include "platform/automation/dbus/bus_probe.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vantic {
namespace {

// How often the wait looks at the stop request.
constexpr int kStopCheckMilliseconds = 20;
constexpr std::string_view kSystemBusSocket = "unix:path=/var/run/dbus/system_bus_socket";

struct SocketAddress {
  std::string name;
  bool abstract = false;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 && hexDigit(value[i + 2]) >= 0) {
      out += char(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// The socket an entry names; none when it is of another kind.
std::optional<SocketAddress> socketOf(std::string_view entry) {
  if (!entry.starts_with("unix:")) return std::nullopt;
  std::string_view rest = entry.substr(5);
  while (!rest.empty()) {
    std::string_view pair = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    if (pair.starts_with("path=")) return SocketAddress{unescaped(pair.substr(5)), false};
    if (pair.starts_with("abstract=")) return SocketAddress{unescaped(pair.substr(9)), true};
  }
  return std::nullopt;
}

// A connected (or connecting) socket; -1 when the connection was refused.
// A bus whose queue of new connections is full counts as connected: it is
// as silent as one that never answers.
int connectTo(const SocketAddress& address) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  size_t offset = address.abstract ? 1 : 0;
  if (address.name.empty() || address.name.size() + offset >= sizeof where.sun_path) return -1;
  std::memcpy(where.sun_path + offset, address.name.data(), address.name.size());
  socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + address.name.size() + (offset ? 0 : 1));
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&where), length) != 0 && errno != EINPROGRESS && errno != EAGAIN) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits for `events` on the socket; false on time-out or stop.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop) {
  while (true) {
    if (stop && stop()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, int(std::min<int64_t>(left.count(), kStopCheckMilliseconds)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Opens the authentication as every client does (a zero byte, then a
// request to be known by this process's user) and waits for any answer.
BusProbe askForAnswer(int fd, std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop) {
  char request[64];
  int length = std::snprintf(request, sizeof request, "%cAUTH EXTERNAL ", '\0');
  for (char c : std::to_string(::getuid()))
    length += std::snprintf(request + length, sizeof request - size_t(length), "%02x", unsigned(c));
  length += std::snprintf(request + length, sizeof request - size_t(length), "\r\n");
  if (!waitFor(fd, POLLOUT, deadline, stop) || ::send(fd, request, size_t(length), MSG_NOSIGNAL) != length)
    return BusProbe::Silent;
  char answer[64];
  if (!waitFor(fd, POLLIN, deadline, stop)) return BusProbe::Silent;
  return ::recv(fd, answer, sizeof answer, 0) > 0 ? BusProbe::Answers : BusProbe::Unreachable;
}

}  // namespace

std::string busAddressOf(bool systemBus) {
  const char* given = std::getenv(systemBus ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS");
  if (given && *given) return given;
  if (systemBus) return std::string(kSystemBusSocket);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) ? "unix:path=" + socket : std::string();
}

// The entries are tried in order, as the bus library tries them: the first
// socket that takes the connection decides.
BusProbe probeBus(std::string_view address, std::chrono::milliseconds limit, const std::function<bool()>& stop) {
  if (address.empty()) return BusProbe::Unknown;
  auto deadline = std::chrono::steady_clock::now() + limit;
  BusProbe verdict = BusProbe::Unreachable;
  while (!address.empty()) {
    std::string_view entry = address.substr(0, address.find(';'));
    address.remove_prefix(std::min(address.size(), entry.size() + 1));
    std::optional<SocketAddress> socket = socketOf(entry);
    if (!socket) {
      if (!entry.empty()) verdict = BusProbe::Unknown;
      continue;
    }
    int fd = connectTo(*socket);
    if (fd < 0) continue;
    BusProbe answer = askForAnswer(fd, deadline, stop);
    ::close(fd);
    return answer;
  }
  return verdict;
}

}  // namespace vantic
