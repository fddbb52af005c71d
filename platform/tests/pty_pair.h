// A pseudo-terminal for serial port tests: the port opens `devicePath()`,
// and the test plays the device on the other end (`peer()`).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace vantic::testing {

class PtyPair {
 public:
  PtyPair() {
    peer_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[256];
    if (peer_ < 0 || grantpt(peer_) != 0 || unlockpt(peer_) != 0 || ptsname_r(peer_, name, sizeof name) != 0)
      std::abort();
    path_ = name;
  }
  ~PtyPair() { closePeer(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& devicePath() const { return path_; }
  int peer() const { return peer_; }
  void closePeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }

  // Sends all of `bytes` from the device end.
  void send(const std::string& bytes) const {
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(peer_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::abort();
      done += size_t(n);
    }
  }
  // What reaches the device end within `ms` milliseconds (up to `limit` bytes).
  std::string receive(size_t limit, int ms = 1000) const {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < limit) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{peer_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0 || !(p.revents & POLLIN)) break;
      char buffer[4096];
      ssize_t n = ::read(peer_, buffer, std::min(sizeof buffer, limit - got.size()));
      if (n <= 0) break;
      got.append(buffer, size_t(n));
    }
    return got;
  }

 private:
  int peer_ = -1;
  std::string path_;
};

// Milliseconds since `start`.
inline long long millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vantic::testing
